/*
 * Checks a listing's options for combinations that compression cannot serve and words the first
 * conflict found. The tests run in a fixed order, so options with several conflicts report only
 * the earliest. The size test comes last because it must first work out a block's bytes from the
 * pixel layout and mask.
 */
#include "engine/compress_options.h"

#include <algorithm>
#include <cstdint>

#include "compress/compress.h"
#include "pixels/mask.h"

namespace terevox {

std::string CompressOptionsProblem(const ListingOptions& o) {
  const bool packed = o.Compress != compress::Format::kNone;
  if (!packed && o.Decompressor == 1) return "--decompressor unpacks the streams of --compress, which is not given";
  // Piece is compared with its default, so giving the default value explicitly raises no error.
  if ((!packed || o.ConvertingMode == MODE_BLOCK) && o.Piece != ListingOptions{}.Piece)
    return "--piece cuts whole-file mode's input for --compress (each block is a stream of its own)";
  if (o.Decompressor == 1 && o.ListingSyntax == Syntax::kCa65)
    return "--decompressor writes 8086 code or C, and ca65 assembles for the 6502";
  if (packed && o.SpriteCode != codegen::SpriteTarget::kNone)
    return "--sprite-code writes each block as code, which --compress cannot pack";
  if (packed && o.ConvertingMode == MODE_WHOLEFILE && o.ConvertingType != TYPE_BYTE)
    return "--compress lists its streams as bytes: --type=word and dword do not apply";
  const OptionsSettingsRecord& g = o.OptionsSettings;
  const pixels::Layout& base = pixels::LayoutFor(o.PixelLayout);
  const pixels::MaskedLayout masked(base, o.Transparent);
  // Negative block sizes count as 0, and the masked layout is measured when a mask is on.
  const int64_t bytes = (o.Mask == 1 ? static_cast<const pixels::Layout&>(masked) : base)
                            .BlockBytes(std::max<int16_t>(g.BlockSize_X, 0), std::max<int16_t>(g.BlockSize_Y, 0));
  // C listings are exempt from the segment limit.
  if (packed && o.ConvertingMode == MODE_BLOCK && o.ListingSyntax != Syntax::kC &&
      bytes > static_cast<int64_t>(compress::kMaxPiece))
    return "a block of " + std::to_string(bytes) +
           " bytes does not fit one 8086 segment unpacked: --compress takes blocks of at most 65535";
  return {};
}

}  // namespace terevox
