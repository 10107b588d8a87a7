// The listing written the slow way, straight from its definition: one value
// at a time with printf formats, every position computed afresh. The fuzz
// target compares the real writer with it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/state.h"

namespace terevox::reference {

inline void Add(std::string& out, const char* format, auto... values) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, format, values...);
  out.append(buf, static_cast<size_t>(n));
}

inline std::string Rule() { return ";" + std::string(77, '='); }

// Byte at `position` of the input, 0 past its end.
inline unsigned ByteAt(const std::vector<uint8_t>& input, int64_t position) {
  return position >= 0 && position < static_cast<int64_t>(input.size()) ? input[static_cast<size_t>(position)] : 0;
}

inline void WholeFileBody(const ListingOptions& st, const std::vector<uint8_t>& input, int64_t length,
                          std::string& out) {
  const int s = st.ConvertingType == TYPE_BYTE ? 1 : st.ConvertingType == TYPE_WORD ? 2 : 4;
  const int n = s == 1 ? 14 : s == 2 ? 10 : 6;
  const char* prefix = s == 4 ? "     DD " : s == 2 ? "   DW " : "   DB ";
  const int64_t items = length / s;
  for (int64_t first = 0; first < items; first += n) {
    out += prefix;
    for (int64_t item = first; item < items && item < first + n; ++item) {
      if (item > first) out += ",";
      const int64_t j = item * s;
      auto b = [&](int k) { return ByteAt(input, j + k); };
      if (s == 1) Add(out, "%03xh", b(0));
      if (s == 2) Add(out, "0%02x%02xh", b(1), b(0));
      if (s == 4) Add(out, "0%02x%02x%02x%02xh", b(3), b(2), b(1), b(0));
    }
    out += "\r\n";
  }
}

inline void BlockBody(const ListingOptions& st, const std::vector<uint8_t>& input, std::string& out) {
  const OptionsSettingsRecord& o = st.OptionsSettings;
  for (int64_t v = 0; v < o.BlockNumber_Y; ++v)
    for (int64_t z = 0; z < o.BlockNumber_X; ++z) {
      out += "\r\n;\xCD\xCD\xCD\xCD\xCD\xCD\x10";
      for (int64_t y = 0; y < o.BlockSize_Y; ++y) {
        out += "\r\n DB ";
        const int64_t row = v * (o.BlockSize_Y + o.BlockSpace) * o.MaxSize + z * (o.BlockSize_X + o.BlockSpace) +
                            y * o.MaxSize;
        for (int64_t i = 0; i < o.BlockSize_X; ++i) {
          if (i > 0) out += ",";
          Add(out, "%03x", ByteAt(input, row + i));
        }
      }
    }
}

// The listing of an input of `length` bytes whose first bytes are `input`
// (the rest read as 0). `shown_name` is the input-name line's text as it is
// to appear; `month`, `day`, `year` the date.
inline std::string Listing(const ListingOptions& st, const std::vector<uint8_t>& input, int64_t length,
                           const std::string& shown_name, int month, int day, int year) {
  std::string out = Rule() + "\r\n";
  Add(out, "; converted using Terevox, version %s\r\n", kVersionText);
  if (st.R_FileName == 1) out += "; \xFE inputfile.......: " + shown_name + "\r\n";
  if (st.R_FileSize == 1) Add(out, "; \xFE input-filesize..: %lld byte\r\n", static_cast<long long>(length));
  if (st.R_Date == 1) Add(out, "; \xFE date............: %02d/%02d/%04d\r\n", month, day, year);
  const OptionsSettingsRecord& o = st.OptionsSettings;
  if (st.ConvertingMode == MODE_BLOCK && st.R_BlkInfo == 1) {
    Add(out, "; \xFE blocksize[x/y]..: %04d/%04d\r\n", o.BlockSize_X, o.BlockSize_Y);
    Add(out, "; \xFE blocknumber[x/y]: %04d/%04d\r\n", o.BlockNumber_X, o.BlockNumber_Y);
    Add(out, "; \xFE blockspace......: %04d\r\n", o.BlockSpace);
  }
  out += Rule() + " \r\n\r\n";
  if (st.R_LabelName == 1) {
    out += std::string(st.ASM_LabelName) + " LABEL";
    out += st.ConvertingType == TYPE_BYTE ? " BYTE\r\n" : st.ConvertingType == TYPE_WORD ? " WORD\r\n" : " DWORD\r\n";
  }
  if (st.ConvertingMode == MODE_WHOLEFILE) WholeFileBody(st, input, length, out);
  if (st.ConvertingMode == MODE_BLOCK) BlockBody(st, input, out);
  out += "\r\n;" + std::string(31, '=') + "\xFA" "end\xFA" "of\xFA" "file\xFA" + std::string(33, '=');
  return out;
}

}  // namespace terevox::reference
