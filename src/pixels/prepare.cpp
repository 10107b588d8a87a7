/*
 * Turns a file or open bytes into a PreparedPicture in two steps: Prepared maps the decoder's
 * result to a status and fills in the width and palette bytes, then Remapped applies the palette
 * file if one is set. Failures travel in the status, and Remapped hands on unchanged whatever is
 * not a picture.
 */
#include "pixels/prepare.h"

#include <utility>

#include "pixels/remap.h"

namespace terevox::pixels {

namespace {

PreparedPicture Prepared(picture::Decoded decoded, const PictureOptions& options) {
  PreparedPicture p;
  switch (decoded.status) {
    case picture::Decoded::kRaw: return p;
    case picture::Decoded::kBad:
      // The error number alone tells a failed read (nonzero) from bad content (0).
      p.status = decoded.error_number != 0 ? PreparedPicture::kUnreadable : PreparedPicture::kBad;
      p.error = std::move(decoded.error);
      p.error_number = decoded.error_number;
      return p;
    case picture::Decoded::kPicture: break;
  }
  p.status = PreparedPicture::kPicture;
  p.picture = std::move(decoded.picture);
  // A wider picture keeps MaxSize 0 but is still kPicture: width 320 with max_size 256 makes
  // TooWide() true.
  if (p.picture.width <= options.max_size) p.MaxSize = p.picture.width;
  p.palette = PaletteBytes(p.picture.palette);
  return p;
}

// The decoder keeps a picture's colours for a remap, which needs no indices.
picture::TrueColour TrueColourOf(const PictureOptions& options) {
  return options.remap.on() ? picture::TrueColour::kKept : options.true_colour;
}

PreparedPicture Remapped(PreparedPicture p, const RemapSettings& remap) {
  if (!remap.on() || !p.IsPicture()) return p;
  const PaletteFile file = LoadPalette(remap.file, remap.format);
  if (!file.ok()) {
    p.status = PreparedPicture::kBadPalette;
    p.error = file.error;
    return p;
  }
  p.remapped = Remap(p, file.colours, remap.nearest);
  // IsPicture() is false from here on, so TakeMaxSize refuses the result even if MaxSize is set.
  if (!p.remapped.ok) p.status = PreparedPicture::kColourMissing;
  return p;
}

}  // namespace

std::string PaletteBytes(const std::vector<Rgb>& palette) {
  std::string bytes;
  bytes.reserve(palette.size() * 3);
  for (const Rgb& c : palette) bytes += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  return bytes;
}

PreparedPicture PreparePicture(const std::string& path, const PictureOptions& options) {
  // The default result is kRaw; neither the picture nor the palette file is opened.
  if (options.raw) return {};
  return Remapped(Prepared(picture::DecodeFile(path, TrueColourOf(options)), options), options.remap);
}

PreparedPicture PreparePicture(picture::Source& bytes, const PictureOptions& options) {
  if (options.raw) return {};
  return Remapped(Prepared(picture::Decode(bytes, TrueColourOf(options)), options), options.remap);
}

}  // namespace terevox::pixels
