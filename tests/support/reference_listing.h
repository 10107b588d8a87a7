// The listing written the slow way, straight from its rules: one value at a
// time with printf formats, every position computed afresh, bytes outside
// the input read as 0. The listing tests and the fuzz target compare the real
// writer with it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/date.h"
#include "engine/state.h"
#include "support/reference_layout.h"

namespace terevox::reference {

inline void Add(std::string& out, const char* format, auto... values) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, format, values...);
  out.append(buf, static_cast<size_t>(n));
}

inline std::string Rule() { return ";" + std::string(77, '='); }

// Byte at `position` of the input, 0 outside it.
inline unsigned ByteAt(std::string_view input, int64_t position) {
  return position >= 0 && position < static_cast<int64_t>(input.size())
             ? static_cast<uint8_t>(input[static_cast<size_t>(position)])
             : 0;
}

inline void WholeFileBody(const ListingOptions& options, std::string_view input, int64_t length, std::string& out) {
  const int8_t type = options.ConvertingType;
  if (type != TYPE_BYTE && type != TYPE_WORD && type != TYPE_DWORD) return;
  const int size = type == TYPE_BYTE ? 1 : type == TYPE_WORD ? 2 : 4;
  const int per_line = size == 1 ? 14 : size == 2 ? 10 : 6;
  const char* prefix = size == 4 ? "     DD " : size == 2 ? "   DW " : "   DB ";
  const int64_t items = length / size;
  for (int64_t first = 0; first < items; first += per_line) {
    out += prefix;
    for (int64_t item = first; item < items && item < first + per_line; ++item) {
      if (item > first) out += ",";
      auto b = [&](int k) { return ByteAt(input, item * size + k); };
      if (size == 1) Add(out, "%03xh", b(0));
      if (size == 2) Add(out, "0%02x%02xh", b(1), b(0));
      if (size == 4) Add(out, "0%02x%02x%02x%02xh", b(3), b(2), b(1), b(0));
    }
    out += "\r\n";
  }
}

// One classic block line of `count` values from `values`.
inline void BlockLine(const uint8_t* values, int64_t count, std::string& out) {
  out += "\r\n DB ";
  for (int64_t i = 0; i < count; ++i) {
    if (i > 0) out += ",";
    Add(out, "%03x", static_cast<unsigned>(values[i]));
  }
}

inline void BlockBody(const ListingOptions& options, std::string_view input, std::string& out) {
  const OptionsSettingsRecord& o = options.OptionsSettings;
  const pixels::LayoutSpec& layout = options.PixelLayout;
  const int w = o.BlockSize_X < 0 ? 0 : o.BlockSize_X, h = o.BlockSize_Y < 0 ? 0 : o.BlockSize_Y;
  for (int64_t v = 0; v < o.BlockNumber_Y; ++v)
    for (int64_t z = 0; z < o.BlockNumber_X; ++z) {
      out += "\r\n;\xCD\xCD\xCD\xCD\xCD\xCD\x10";
      testing_support::LayoutPixels px(static_cast<size_t>(h), std::vector<uint8_t>(static_cast<size_t>(w)));
      for (int64_t y = 0; y < h; ++y) {
        const int64_t row = v * (o.BlockSize_Y + o.BlockSpace) * o.MaxSize + z * (o.BlockSize_X + o.BlockSpace) +
                            y * o.MaxSize;
        for (int64_t i = 0; i < w; ++i)
          px[static_cast<size_t>(y)][static_cast<size_t>(i)] = static_cast<uint8_t>(ByteAt(input, row + i));
      }
      const std::vector<uint8_t> bytes = testing_support::ReferenceLayout(layout, px, w, h);
      size_t at = 0;
      for (int count : testing_support::ReferenceLines(layout, w, h)) {
        BlockLine(bytes.data() + at, count, out);
        at += static_cast<size_t>(count);
      }
    }
}

// What the frame says of a layout other than chunky.
inline std::string LayoutRemark(const ListingOptions& options) {
  const pixels::LayoutSpec& s = options.PixelLayout;
  int bytes = 0;
  for (int count : testing_support::ReferenceLines(s, options.OptionsSettings.BlockSize_X,
                                                   options.OptionsSettings.BlockSize_Y))
    bytes += count;
  std::string text = "; \xFE layout..........: " + std::string(pixels::KindInfo(s.kind).name) + ", " +
                     std::to_string(s.bpp) + (s.bpp == 1 ? " bit" : " bits");
  if (pixels::KindInfo(s.kind).bit_order && s.order == pixels::BitOrder::kLsb) text += ", lsb first";
  return text + ", " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") + " a block\r\n";
}

// The listing of an input of `length` bytes whose first bytes are `input`
// (the rest read as 0). `name` is the input's name as typed; the name line
// shows it with a-z upper-cased.
inline std::string Listing(const ListingOptions& options, std::string_view input, int64_t length,
                           std::string_view name, const ListingDate& date) {
  std::string out = Rule() + "\r\n";
  Add(out, "; converted using Terevox, version %s\r\n", kVersionText);
  if (options.R_FileName == 1) {
    std::string upper(name);
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out += "; \xFE inputfile.......: " + upper + "\r\n";
  }
  if (options.R_FileSize == 1) Add(out, "; \xFE input-filesize..: %lld byte\r\n", static_cast<long long>(length));
  if (options.R_Date == 1) Add(out, "; \xFE date............: %02d/%02d/%04d\r\n", date.month, date.day, date.year);
  const OptionsSettingsRecord& o = options.OptionsSettings;
  if (options.ConvertingMode == MODE_BLOCK && options.R_BlkInfo == 1) {
    Add(out, "; \xFE blocksize[x/y]..: %04d/%04d\r\n", o.BlockSize_X, o.BlockSize_Y);
    Add(out, "; \xFE blocknumber[x/y]: %04d/%04d\r\n", o.BlockNumber_X, o.BlockNumber_Y);
    Add(out, "; \xFE blockspace......: %04d\r\n", o.BlockSpace);
    if (options.PixelLayout.kind != pixels::LayoutKind::kChunky) out += LayoutRemark(options);
  }
  out += Rule() + " \r\n\r\n";
  if (options.R_LabelName == 1) {
    out += options.ASM_LabelName;
    out += " LABEL";
    if (options.ConvertingType == TYPE_BYTE) out += " BYTE\r\n";
    if (options.ConvertingType == TYPE_WORD) out += " WORD\r\n";
    if (options.ConvertingType == TYPE_DWORD) out += " DWORD\r\n";
  }
  if (options.ConvertingMode == MODE_WHOLEFILE) WholeFileBody(options, input, length, out);
  if (options.ConvertingMode == MODE_BLOCK) BlockBody(options, input, out);
  out += "\r\n;" + std::string(31, '=') + "\xFA" "end\xFA" "of\xFA" "file\xFA" + std::string(33, '=');
  return out;
}

}  // namespace terevox::reference
