// A picture made ready for a listing or a preview, the one way both front
// ends do it (F3 and F2, the batch listing, --info, the preview): decoded,
// its width taken as MaxSize, its palette as the listing's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture/picture.h"
#include "pixels/body.h"
#include "pixels/palette_files.h"

namespace terevox::pixels {

struct PictureOptions {
  bool raw = false;      // every file is raw bytes: nothing is decoded
  int64_t max_size = 0;  // the largest MaxSize the options take
  // Kept: a true-colour picture comes as its colours, for Remap to give
  // indices before anything reads them; its palette bytes are empty till then.
  picture::TrueColour true_colour = picture::TrueColour::kRefused;
  // On: a picture's pixels are given the indices of their colours in the
  // palette of remap.file (opened by that name), true colour kept for it.
  RemapSettings remap = {};
};

struct RemapOutcome {
  bool ok = true;
  // Not ok: a colour that the palette lacks and the first pixel (row order)
  // that has it.
  Rgb missing;
  int64_t x = 0, y = 0;
  int64_t moved = 0;  // nearest: pixels whose colour the palette lacks
};

struct PreparedPicture {
  enum Status : uint8_t {
    kRaw,         // not a picture (or raw asked for): the bytes as they are
    kPicture,     // `picture` holds it
    kBad,         // recognised, but broken or unsupported: `error` says why
    kUnreadable,  // the file could not be opened or read: `error_number`
    // A picture that PictureOptions::remap could not remap:
    kBadPalette,     // the palette file cannot be read as one: `error`
    kColourMissing,  // a colour it lacks, without nearest: `remapped`
  };
  Status status = kRaw;
  picture::Picture picture;
  std::string palette;  // kPicture: R, G, B bytes of every colour, in order
  // kPicture: its width, the MaxSize its lines take; 0 when that is more
  // than the options take (too wide for block mode).
  int64_t MaxSize = 0;
  std::string error;     // kBad, kBadPalette: one line without file name; kUnreadable: strerror's text
  int error_number = 0;  // kUnreadable: errno
  RemapOutcome remapped;  // with PictureOptions::remap on

  bool IsPicture() const { return status == kPicture; }
  bool TooWide() const { return IsPicture() && MaxSize == 0; }
  // The palette indices, width to a line, top row first.
  std::string_view Indices() const {
    return {reinterpret_cast<const char*>(picture.pixels.data()), picture.pixels.size()};
  }
  // The indices as a body; this must outlive it.
  Body AsBody() const { return Body::Indices(picture); }
};

// R, G, B bytes of every colour, as PreparedPicture::palette holds them.
std::string PaletteBytes(const std::vector<Rgb>& palette);

// Decodes the file at `path` (opened and closed here) unless options.raw,
// then remaps it when options.remap is on.
PreparedPicture PreparePicture(const std::string& path, const PictureOptions& options);
// The same for bytes already open.
PreparedPicture PreparePicture(picture::Source& bytes, const PictureOptions& options);

// A block listing reads a picture's lines as they are: MaxSize becomes its
// width (in any record holding MaxSize, as OptionsSettingsRecord does).
// False, with `settings` as it was, for raw bytes or a picture too wide.
template <typename Settings>
bool TakeMaxSize(const PreparedPicture& prepared, Settings& settings) {
  if (!prepared.IsPicture() || prepared.MaxSize == 0) return false;
  settings.MaxSize = static_cast<decltype(settings.MaxSize)>(prepared.MaxSize);
  return true;
}

}  // namespace terevox::pixels
