// Compiled sprites: a block becomes a near routine that stores each of its
// opaque pixels straight into video memory, its top-left corner at ES:DI,
// and returns. Transparent pixels are never written.
//   13h:   a linear screen of one byte a pixel; two opaque neighbours on a
//          row are one word store. Every register but the flags is kept.
//   modex: unchained VGA; column x of the block is in plane x mod 4 (the
//          block is drawn at an x that is a multiple of 4), at x / 4. Each
//          plane with opaque pixels is selected once through the map mask
//          (sequencer index 2, port 3C4h/3C5h); AX and DX change.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "codegen/x86.h"

namespace terevox::codegen {

enum class SpriteTarget : uint8_t { kNone, kMode13h, kModeX };

struct SpriteTargetInfo {
  SpriteTarget target;
  std::string_view name;   // as --sprite-code takes it
  int32_t default_stride;  // bytes from screen row to row (modex: of one plane)
  std::string_view screen;        // the screen, as the listing's frame names it
  std::string_view stride_unit;   // after the stride there
};

inline constexpr SpriteTargetInfo kSpriteTargets[] = {
    {SpriteTarget::kMode13h, "13h", 320, "mode 13h", ""},
    {SpriteTarget::kModeX, "modex", 80, "mode X", " a plane"},
};

// The row of a target; nullptr for kNone or a name no target has.
const SpriteTargetInfo* FindSpriteTarget(SpriteTarget target);
const SpriteTargetInfo* FindSpriteTarget(std::string_view name);

struct SpriteRoutine {
  std::vector<Instruction> code;  // ends with ret
  int64_t bytes = 0;              // its encoded size
  int64_t stores = 0;             // memory stores (a word store is one)
};

// The routine that draws a block of `width` x `height` indices (row y at
// rows + y * row_step) whose colour `transparent` is see-through, on a
// screen `stride` bytes from row to row.
SpriteRoutine CompileSprite(SpriteTarget target, const uint8_t* rows, int64_t row_step, int64_t width,
                            int64_t height, int transparent, int32_t stride);

}  // namespace terevox::codegen
