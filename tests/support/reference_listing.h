// The listing written the slow way, straight from its rules: one value at a
// time with printf formats, every position computed afresh, bytes outside
// the input read as 0; a tile set and map by comparing each block with every
// earlier one. The listing tests and the fuzz target compare the real writer
// with it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date.h"
#include "engine/listing/texts.h"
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

// Block (v, z)'s pixels, rows of the block's width, 0 past the input.
inline testing_support::LayoutPixels BlockPixels(const OptionsSettingsRecord& o, std::string_view input, int64_t v,
                                                 int64_t z) {
  const int w = o.BlockSize_X < 0 ? 0 : o.BlockSize_X, h = o.BlockSize_Y < 0 ? 0 : o.BlockSize_Y;
  testing_support::LayoutPixels px(static_cast<size_t>(h), std::vector<uint8_t>(static_cast<size_t>(w)));
  for (int64_t y = 0; y < h; ++y) {
    const int64_t row = v * (o.BlockSize_Y + o.BlockSpace) * o.MaxSize + z * (o.BlockSize_X + o.BlockSpace) +
                        y * o.MaxSize;
    for (int64_t i = 0; i < w; ++i)
      px[static_cast<size_t>(y)][static_cast<size_t>(i)] = static_cast<uint8_t>(ByteAt(input, row + i));
  }
  return px;
}

// One block's head and lines of its laid-out `bytes`.
inline void ListBlock(const ListingOptions& options, const std::vector<uint8_t>& bytes, std::string& out) {
  const OptionsSettingsRecord& o = options.OptionsSettings;
  out += "\r\n;\xCD\xCD\xCD\xCD\xCD\xCD\x10";
  size_t at = 0;
  for (int count : testing_support::ReferenceLines(options.PixelLayout, o.BlockSize_X < 0 ? 0 : o.BlockSize_X,
                                                   o.BlockSize_Y < 0 ? 0 : o.BlockSize_Y)) {
    BlockLine(bytes.data() + at, count, out);
    at += static_cast<size_t>(count);
  }
}

inline std::vector<uint8_t> LaidOut(const ListingOptions& options, const testing_support::LayoutPixels& px) {
  const OptionsSettingsRecord& o = options.OptionsSettings;
  return testing_support::ReferenceLayout(options.PixelLayout, px, o.BlockSize_X < 0 ? 0 : o.BlockSize_X,
                                          o.BlockSize_Y < 0 ? 0 : o.BlockSize_Y);
}

inline void BlockBody(const ListingOptions& options, std::string_view input, std::string& out) {
  const OptionsSettingsRecord& o = options.OptionsSettings;
  for (int64_t v = 0; v < o.BlockNumber_Y; ++v)
    for (int64_t z = 0; z < o.BlockNumber_X; ++z) ListBlock(options, LaidOut(options, BlockPixels(o, input, v, z)), out);
}

// The tile set of --unique by its rule, each block compared with every
// tile found before it, byte by byte after the layout (mirrored first,
// with flips: left-right, top-bottom, both). Without --unique every block
// is its own tile.
struct Tiles {
  std::vector<std::vector<uint8_t>> tiles;  // laid out, in order of first appearance
  std::vector<int64_t> map;                 // each grid place's tile
  std::vector<int> flips;                   // 1: left-right, 2: top-bottom
};

inline testing_support::LayoutPixels Mirrored(const testing_support::LayoutPixels& px, int flips) {
  testing_support::LayoutPixels m = px;
  if (flips & 2) std::reverse(m.begin(), m.end());
  if (flips & 1)
    for (auto& row : m) std::reverse(row.begin(), row.end());
  return m;
}

inline Tiles FindTiles(const ListingOptions& options, std::string_view input) {
  const OptionsSettingsRecord& o = options.OptionsSettings;
  Tiles t;
  for (int64_t v = 0; v < o.BlockNumber_Y; ++v)
    for (int64_t z = 0; z < o.BlockNumber_X; ++z) {
      const testing_support::LayoutPixels px = BlockPixels(o, input, v, z);
      int64_t tile = -1;
      int flips = 0;
      for (int f = 0; options.Unique != 0 && tile < 0 && f < (options.Unique == 2 ? 4 : 1); ++f) {
        const std::vector<uint8_t> mirrored = LaidOut(options, Mirrored(px, f));
        for (size_t k = 0; k < t.tiles.size() && tile < 0; ++k)
          if (t.tiles[k] == mirrored) {
            tile = static_cast<int64_t>(k);
            flips = f;
          }
      }
      if (tile < 0) {
        tile = static_cast<int64_t>(t.tiles.size());
        t.tiles.push_back(LaidOut(options, px));
      }
      t.map.push_back(tile);
      t.flips.push_back(flips);
    }
  return t;
}

// --tilemap's entries by the rule, or the first grid place whose number
// does not fit its entry.
struct Map {
  std::vector<uint32_t> entries;
  std::vector<uint8_t> attrs;  // with flips and no flip bits
  bool words = false, fits = true;
  int64_t x = 0, y = 0;
};

inline Map MakeMap(const ListingOptions& options, const Tiles& t) {
  Map m;
  const bool flip_bits = options.Unique == 2 && options.FlipBitH >= 0;
  int64_t most = 0;
  for (int64_t n : t.map) most = std::max<int64_t>(most, n + options.TileBase);
  m.words = options.MapEntry == 2 || flip_bits || (options.MapEntry == 0 && most > 255);
  const int bits = flip_bits ? std::min<int>(options.FlipBitH, options.FlipBitV) : m.words ? 16 : 8;
  for (size_t k = 0; k < t.map.size(); ++k) {
    const int64_t n = t.map[k] + options.TileBase;
    if (n >= (int64_t{1} << bits) && m.fits) {
      m.fits = false;
      m.x = static_cast<int64_t>(k) % options.OptionsSettings.BlockNumber_X;
      m.y = static_cast<int64_t>(k) / options.OptionsSettings.BlockNumber_X;
    }
    const int f = t.flips[k];
    if (flip_bits)
      m.entries.push_back(static_cast<uint32_t>(n) | ((f & 1) ? 1u << options.FlipBitH : 0u) |
                          ((f & 2) ? 1u << options.FlipBitV : 0u));
    else
      m.entries.push_back(static_cast<uint32_t>(n));
    if (options.Unique == 2 && !flip_bits) m.attrs.push_back(static_cast<uint8_t>(((f & 1) ? 0x20 : 0) | ((f & 2) ? 0x40 : 0)));
  }
  return m;
}

// The classic map: its constants, then a grid row of entries a line.
inline void MapText(const ListingOptions& options, const Map& m, const std::string& name, std::string& out) {
  const OptionsSettingsRecord& o = options.OptionsSettings;
  const int64_t across = o.BlockNumber_Y > 0 ? o.BlockNumber_X : 0, down = o.BlockNumber_X > 0 ? o.BlockNumber_Y : 0;
  out += "\r\n" + name + "_map_width EQU " + std::to_string(across);
  out += "\r\n" + name + "_map_height EQU " + std::to_string(down);
  out += "\r\n" + name + "_map LABEL " + (m.words ? "WORD" : "BYTE");
  for (int64_t y = 0; y < down; ++y) {
    std::vector<uint8_t> row;
    for (int64_t x = 0; x < across; ++x) row.push_back(static_cast<uint8_t>(m.entries[static_cast<size_t>(y * across + x)]));
    if (!m.words) {
      BlockLine(row.data(), across, out);
      continue;
    }
    out += "\r\n   DW ";
    for (int64_t x = 0; x < across; ++x) {
      const uint32_t e = m.entries[static_cast<size_t>(y * across + x)];
      Add(out, x > 0 ? ",0%02x%02xh" : "0%02x%02xh", (e >> 8) & 0xFF, e & 0xFF);
    }
  }
  if (options.Unique != 2 || options.FlipBitH >= 0) return;
  out += "\r\n" + name + "_attrs LABEL BYTE";
  for (int64_t y = 0; y < down; ++y) BlockLine(m.attrs.data() + y * across, across, out);
}

// The bytes a listing of tiles holds, as the decoder gives them back: the
// tiles, the map's entries (words little-endian), the attributes.
inline std::string TileBytes(const ListingOptions& options, std::string_view input) {
  const Tiles t = FindTiles(options, input);
  std::string out;
  for (const auto& tile : t.tiles) out.append(tile.begin(), tile.end());
  if (options.TileMap != 1) return out;
  const Map m = MakeMap(options, t);
  for (uint32_t e : m.entries) {
    out += static_cast<char>(e & 0xFF);
    if (m.words) out += static_cast<char>(e >> 8);
  }
  out.append(m.attrs.begin(), m.attrs.end());
  return out;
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
    if (options.Unique != 0) {
      const Tiles t = FindTiles(options, input);
      Add(out, "; \xFE unique blocks...: %zu distinct of %zu%s\r\n", t.tiles.size(), t.map.size(),
          options.Unique == 2 ? " (mirrored ones counted as seen)" : "");
    }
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
  if (options.ConvertingMode == MODE_BLOCK && options.Unique == 0) BlockBody(options, input, out);
  if (options.ConvertingMode == MODE_BLOCK && (options.Unique != 0 || options.TileMap == 1)) {
    const Tiles t = FindTiles(options, input);
    for (size_t k = 0; options.Unique != 0 && k < t.tiles.size(); ++k) ListBlock(options, t.tiles[k], out);
    // The map's name is the data's, derived as the engine derives it.
    if (options.TileMap == 1) MapText(options, MakeMap(options, t), DataName(options, InputName(name)), out);
  }
  out += "\r\n;" + std::string(31, '=') + "\xFA" "end\xFA" "of\xFA" "file\xFA" + std::string(33, '=');
  return out;
}

}  // namespace terevox::reference
