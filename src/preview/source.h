// What the preview shows of an input file: a picture's palette indices with
// its own palette, or a raw file's bytes with the VGA's default palette.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/files.h"
#include "picture/picture.h"
#include "pixels/body.h"
#include "preview/colour.h"
#include "preview/repeats.h"

namespace terevox::preview {

struct Source {
  OpenedInput file;
  picture::Picture picture;  // a picture decoded by OpenSource
  pixels::Body body;         // what is shown: the picture's indices or the file's bytes
  std::unique_ptr<ListingInput> bytes;  // the body as the canvas reads it
  int64_t length = 0;
  std::vector<Rgb> palette;
  Repeats repeats;  // the distinct blocks marked, of this source only
  bool IsPicture() const { return body.IsPicture(); }
};

struct SourceResult {
  FileResult file;          // the file could not be opened or read
  std::string bad_picture;  // or it is a picture that cannot be decoded: why
  bool ok() const { return file.ok() && bad_picture.empty(); }
};

// Opens `path` by `rule` and, unless `raw`, decodes a picture recognised by
// its content; on failure `source` is left empty.
SourceResult OpenSource(const std::string& path, InputRule rule, bool raw, Source& source);

// As OpenSource for a picture already decoded from `path`, so that it is
// not decoded (and held) twice: `decoded` is shown where it lies and must
// outlive `source`; the file is opened for its identity only.
FileResult OpenDecodedSource(const std::string& path, InputRule rule, const picture::Picture& decoded, Source& source);

// No input file: nothing but the grid, over colour 0.
void EmptySource(Source& source);

}  // namespace terevox::preview
