// The pixel layouts the hardware takes beyond chunky, and the presets that
// name one for each common display. A layout is chosen by its kind, its bits
// a pixel and the order of the pixels in a byte; LayoutFor gives the Layout
// that packs a block that way.
//
// Bits are packed with the first pixel in the highest bits of a byte unless
// the order is kLsb; every row (of a plane) starts on a byte boundary, the
// rest of its last byte 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pixels/grid.h"
#include "pixels/layout.h"

namespace terevox::pixels {

enum class LayoutKind : uint8_t {
  kChunky,       // one byte a pixel, as it is
  kPacked,       // B bits a pixel, row by row
  kPlanar,       // plane 0 (bit 0 of every index) as rows of 1 bit a pixel, then plane 1, ...
  kPlanarRows,   // row by row, each row as plane 0's bytes, then plane 1's, ...
  kPlanarWords,  // row by row, each 16 pixels as one big-endian word a plane
  kSnes,         // planes in pairs: rows of planes 0 and 1 interleaved, then 2 and 3, ...
  kModeX,        // four planes by column (x mod 4), one byte a pixel
  kCga,          // 2 bits a pixel, the even rows, then the odd ones
};

enum class BitOrder : uint8_t { kMsb, kLsb };

struct LayoutSpec {
  LayoutKind kind = LayoutKind::kChunky;
  int8_t bpp = 8;
  BitOrder order = BitOrder::kMsb;
  bool operator==(const LayoutSpec&) const = default;
};

// What each kind takes.
struct LayoutKindInfo {
  LayoutKind kind;
  std::string_view name;
  uint8_t depths;                // bit b-1 set: takes --bpp=b; 0: takes none
  int8_t fixed_bpp;              // bits a pixel of a kind that takes no --bpp
  bool bit_order;                // packs pixels into bits, so the bit order applies
  std::string_view depths_text;  // the --bpp values it takes, in words
};

inline constexpr LayoutKindInfo kLayoutKinds[] = {
    {LayoutKind::kChunky, "chunky", 0, 8, false, ""},
    {LayoutKind::kPacked, "packed", 0x0B, 0, true, "1, 2 or 4"},
    {LayoutKind::kPlanar, "planar", 0xFF, 0, true, "1 to 8"},
    {LayoutKind::kPlanarRows, "planar-rows", 0xFF, 0, true, "1 to 8"},
    {LayoutKind::kPlanarWords, "planar-words", 0xFF, 0, true, "1 to 8"},
    {LayoutKind::kSnes, "snes", 0x8A, 0, true, "2, 4 or 8"},
    {LayoutKind::kModeX, "modex", 0, 8, false, ""},
    {LayoutKind::kCga, "cga", 0, 2, true, ""},
};

const LayoutKindInfo& KindInfo(LayoutKind kind);

// One name for a layout, bit depth and bit order.
struct LayoutPreset {
  std::string_view name;
  LayoutSpec spec;
};

inline constexpr LayoutPreset kLayoutPresets[] = {
    {"vga", {LayoutKind::kChunky, 8, BitOrder::kMsb}},           {"mode-x", {LayoutKind::kModeX, 8, BitOrder::kMsb}},
    {"ega", {LayoutKind::kPlanar, 4, BitOrder::kMsb}},           {"cga", {LayoutKind::kCga, 2, BitOrder::kMsb}},
    {"font", {LayoutKind::kPacked, 1, BitOrder::kMsb}},          {"nes", {LayoutKind::kPlanar, 2, BitOrder::kMsb}},
    {"gb", {LayoutKind::kPlanarRows, 2, BitOrder::kMsb}},        {"sms", {LayoutKind::kPlanarRows, 4, BitOrder::kMsb}},
    {"genesis", {LayoutKind::kPacked, 4, BitOrder::kMsb}},       {"gba", {LayoutKind::kPacked, 4, BitOrder::kLsb}},
    {"atari-st", {LayoutKind::kPlanarWords, 4, BitOrder::kMsb}},
};

// The layout a valid spec names (ValidateLayout says which are); layouts
// hold no state and live for the whole run.
const Layout& LayoutFor(const LayoutSpec& spec);

// The layout options as given: the name of --layout (a kind or a preset;
// empty when not given), --bpp (0 when not given) and --bit-order.
struct LayoutRequest {
  std::string_view name;
  int bpp = 0;
  bool order_given = false;
  BitOrder order = BitOrder::kMsb;
};

// The layout a request names, or the usage error (one line) in `error`.
bool ResolveLayout(const LayoutRequest& request, LayoutSpec& spec, std::string& error);

// Every layout name, then every preset, as a help line lists them.
std::string LayoutNames();

// "planar, 4 bits, 64 bytes a block": what a listing's frame says of it,
// for a block of `width` x `height` pixels (`unit`: what that is).
std::string DescribeLayout(const LayoutSpec& spec, int64_t width, int64_t height, std::string_view unit = "a block");

// Where a block's fault lies in the body as column and line.
Point PixelInBody(const Grid& grid, int64_t index, const PixelFault& fault);

}  // namespace terevox::pixels
