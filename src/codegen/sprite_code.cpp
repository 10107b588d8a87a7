/*
 * Turns a block of pixel indices into a list of x86 instructions that store its opaque pixels and
 * return. CompileSprite walks the block row by row, in mode X once for each plane, and StoreRow
 * appends the stores of a row; the finished list is then measured for its encoded size and number
 * of stores. Two lookups find a target's table row by value or by name.
 */
#include "codegen/sprite_code.h"

namespace terevox::codegen {

namespace {

constexpr uint16_t kSequencer = 0x3C4;
constexpr uint16_t kMapMask = 0x02;

// The stores of one screen row of `count` pixels, pixel i of them at
// pixels[i * step], going to offset base + i: runs of opaque pixels as words,
// an odd one left as a byte.
void StoreRow(const uint8_t* pixels, int64_t step, int64_t count, int transparent, int64_t base,
              std::vector<Instruction>& code) {
  for (int64_t i = 0; i < count;) {
    const uint8_t c = pixels[i * step];
    if (c == transparent) {
      ++i;
      continue;
    }
    const auto disp = static_cast<uint16_t>(base + i);
    if (i + 1 < count && pixels[(i + 1) * step] != transparent) {
      // x86 stores the low byte first, so the left pixel goes there: 5 followed by 7 gives 0705h.
      const uint16_t word = static_cast<uint16_t>(c | pixels[(i + 1) * step] << 8);
      code.push_back({Op::kStoreWord, disp, word});
      i += 2;
    } else {
      code.push_back({Op::kStoreByte, disp, c});
      ++i;
    }
  }
}

}  // namespace

const SpriteTargetInfo* FindSpriteTarget(SpriteTarget target) {
  for (const SpriteTargetInfo& t : kSpriteTargets)
    if (t.target == target) return &t;
  return nullptr;
}

const SpriteTargetInfo* FindSpriteTarget(std::string_view name) {
  for (const SpriteTargetInfo& t : kSpriteTargets)
    if (t.name == name) return &t;
  return nullptr;
}

SpriteRoutine CompileSprite(SpriteTarget target, const uint8_t* rows, int64_t row_step, int64_t width,
                            int64_t height, int transparent, int32_t stride) {
  SpriteRoutine r;
  std::vector<Instruction>& code = r.code;
  if (target == SpriteTarget::kModeX) {
    bool port = false;
    for (int64_t plane = 0; plane < 4 && plane < width; ++plane) {
      // Rounded up for each plane: a width of 10 gives 3, 3, 2 and 2 columns.
      const int64_t columns = (width - plane + 3) / 4;
      const size_t start = code.size();
      for (int64_t y = 0; y < height; ++y)
        StoreRow(rows + y * row_step + plane, 4, columns, transparent, y * stride, code);
      if (code.size() == start) continue;
      // The plane's map mask goes out before its stores.
      std::vector<Instruction> select;
      // DX is loaded once, before the first plane that has stores, as no later instruction here
      // changes it.
      if (!port) select.push_back({Op::kMovDx, 0, kSequencer});
      port = true;
      // For plane 2 this is 0402h: the word output sends AL, the index, to 3C4h and AH, the mask,
      // to 3C5h.
      select.push_back({Op::kMovAx, 0, static_cast<uint16_t>((1u << plane) << 8 | kMapMask)});
      select.push_back({Op::kOutDxAx, 0, 0});
      code.insert(code.begin() + static_cast<std::ptrdiff_t>(start), select.begin(), select.end());
    }
  } else if (target == SpriteTarget::kMode13h) {
    for (int64_t y = 0; y < height; ++y) StoreRow(rows + y * row_step, 1, width, transparent, y * stride, code);
  }
  // kNone emits no stores, so its routine is this ret alone.
  code.push_back({Op::kRet, 0, 0});
  for (const Instruction& in : code) {
    r.bytes += EncodedSize(in);
    if (in.stores()) ++r.stores;
  }
  return r;
}

}  // namespace terevox::codegen
