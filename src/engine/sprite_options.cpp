#include "engine/sprite_options.h"

#include "engine/listing/sprite_sections.h"

namespace terevox {

std::string SpriteOptionsProblem(const ListingOptions& o) {
  const bool mask = o.Mask == 1, code = o.SpriteCode != codegen::SpriteTarget::kNone;
  const bool transparent = o.Transparent >= 0;
  if ((mask || code) && !transparent)
    return std::string(mask ? "--mask" : "--sprite-code") +
           " needs --transparent=INDEX, the colour that is see-through";
  if (transparent && !mask && !code)
    return "--transparent names the see-through colour of --mask or --sprite-code, and neither is given";
  if (o.SpriteStride > 0 && !code) return "--stride sets the screen of --sprite-code, which is not given";
  if ((mask || code) && o.ConvertingMode != MODE_BLOCK)
    return std::string(mask ? "--mask" : "--sprite-code") + " works on the blocks of block mode (--mode=block)";
  if (!code) return {};
  if (mask) return "--mask and --sprite-code are two ways to draw a sprite: choose one";
  if (!SpriteCodeSyntax(o.ListingSyntax))
    return std::string("--sprite-code writes 8086 code in classic, masm, nasm or gas syntax, not ") +
           SyntaxOf(o.ListingSyntax).name;
  if (o.PixelLayout.kind != pixels::LayoutKind::kChunky)
    return "--sprite-code draws a picture's pixels as they are: it takes no --layout";
  return {};
}

}  // namespace terevox
