// The pixel layouts as their definitions word them, written the slow and
// obvious way, for the tests of every layer that packs pixels to check
// against; it shares no code with the layouts it checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixels/layouts.h"

namespace terevox::testing_support {

// The layouts as their definitions word them, written as a stream of bits:
// each value's bits go out highest first into a byte from its top bit (msb),
// or lowest first from its bottom bit (lsb); a row of a plane is closed on
// a byte boundary with zeros.
class BitStream {
 public:
  explicit BitStream(bool lsb) : lsb_(lsb) {}
  void Put(unsigned value, int bits) {
    for (int i = 0; i < bits; ++i) {
      const int bit = lsb_ ? i : bits - 1 - i;
      if (used_ == 0) bytes_.push_back(0);
      if ((value >> bit) & 1) bytes_.back() |= static_cast<uint8_t>(lsb_ ? 1 << used_ : 0x80 >> used_);
      used_ = (used_ + 1) % 8;
    }
  }
  void Byte(uint8_t b) {
    Close();
    bytes_.push_back(b);
  }
  void Close() { used_ = 0; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  bool lsb_;
  int used_ = 0;
  std::vector<uint8_t> bytes_;
};

using LayoutPixels = std::vector<std::vector<uint8_t>>;  // [y][x]

inline int Bit(uint8_t index, int plane) { return (index >> plane) & 1; }

inline std::vector<uint8_t> ReferenceLayout(const pixels::LayoutSpec& s, const LayoutPixels& px, int w, int h) {
  BitStream out(s.order == pixels::BitOrder::kLsb);
  const auto plane_row = [&](int y, int plane) {
    for (int x = 0; x < w; ++x) out.Put(Bit(px[y][x], plane), 1);
    out.Close();
  };
  switch (s.kind) {
    case pixels::LayoutKind::kChunky:
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.Byte(px[y][x]);
      break;
    case pixels::LayoutKind::kPacked:
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) out.Put(px[y][x], s.bpp);
        out.Close();
      }
      break;
    case pixels::LayoutKind::kPlanar:
      for (int p = 0; p < s.bpp; ++p)
        for (int y = 0; y < h; ++y) plane_row(y, p);
      break;
    case pixels::LayoutKind::kPlanarRows:
      for (int y = 0; y < h; ++y)
        for (int p = 0; p < s.bpp; ++p) plane_row(y, p);
      break;
    case pixels::LayoutKind::kPlanarWords:
      for (int y = 0; y < h; ++y)
        for (int g = 0; g < (w + 15) / 16; ++g)
          for (int p = 0; p < s.bpp; ++p) {
            for (int x = 16 * g; x < 16 * g + 16; ++x) out.Put(x < w ? Bit(px[y][x], p) : 0, 1);
            out.Close();
          }
      break;
    case pixels::LayoutKind::kSnes:
      for (int pair = 0; pair < s.bpp / 2; ++pair)
        for (int y = 0; y < h; ++y) {
          plane_row(y, 2 * pair);
          plane_row(y, 2 * pair + 1);
        }
      break;
    case pixels::LayoutKind::kModeX:
      for (int p = 0; p < 4; ++p)
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            if (x % 4 == p) out.Byte(px[y][x]);
      break;
    case pixels::LayoutKind::kCga:
      for (int y = 0; y < h; y += 2) {
        for (int x = 0; x < w; ++x) out.Put(px[y][x], 2);
        out.Close();
      }
      for (int y = 1; y < h; y += 2) {
        for (int x = 0; x < w; ++x) out.Put(px[y][x], 2);
        out.Close();
      }
      break;
  }
  return out.bytes();
}

// The lengths of the lines a block's bytes are listed in, in order: a row
// a line (chunky, packed, planar-words, cga), a row of a plane a line
// (planar, planar-rows, snes), and for mode X a row of each plane that
// holds any pixel.
inline std::vector<int> ReferenceLines(const pixels::LayoutSpec& s, int w, int h) {
  w = w < 0 ? 0 : w;
  h = h < 0 ? 0 : h;
  const auto bytes = [](int pixels, int bits) { return (pixels * bits + 7) / 8; };
  std::vector<int> lines;
  switch (s.kind) {
    case pixels::LayoutKind::kChunky: lines.assign(static_cast<size_t>(h), w); break;
    case pixels::LayoutKind::kPacked: lines.assign(static_cast<size_t>(h), bytes(w, s.bpp)); break;
    case pixels::LayoutKind::kCga: lines.assign(static_cast<size_t>(h), bytes(w, 2)); break;
    case pixels::LayoutKind::kPlanarWords: lines.assign(static_cast<size_t>(h), 2 * s.bpp * ((w + 15) / 16)); break;
    case pixels::LayoutKind::kPlanar:
    case pixels::LayoutKind::kPlanarRows:
    case pixels::LayoutKind::kSnes: lines.assign(static_cast<size_t>(h * s.bpp), bytes(w, 1)); break;
    case pixels::LayoutKind::kModeX:
      for (int p = 0; p < 4 && p < w; ++p)
        for (int y = 0; y < h; ++y) lines.push_back((w - p + 3) / 4);
      break;
  }
  return lines;
}

// Every kind with every bit depth it takes, in both orders where that
// applies.
inline std::vector<pixels::LayoutSpec> AllLayoutSpecs() {
  std::vector<pixels::LayoutSpec> specs;
  for (const pixels::LayoutKindInfo& k : pixels::kLayoutKinds) {
    for (int bpp = 1; bpp <= 8; ++bpp) {
      if (k.depths == 0 ? bpp != k.fixed_bpp : ((k.depths >> (bpp - 1)) & 1) == 0) continue;
      specs.push_back({k.kind, static_cast<int8_t>(bpp), pixels::BitOrder::kMsb});
      if (k.bit_order) specs.push_back({k.kind, static_cast<int8_t>(bpp), pixels::BitOrder::kLsb});
    }
  }
  return specs;
}

inline std::string LayoutName(const pixels::LayoutSpec& s) {
  return std::string(pixels::KindInfo(s.kind).name) + " " + std::to_string(s.bpp) +
         (s.order == pixels::BitOrder::kLsb ? " lsb" : " msb");
}

}  // namespace terevox::testing_support
