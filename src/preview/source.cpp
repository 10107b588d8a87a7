/*
 * Fills a Source from a file, from a picture decoded earlier, or with no input. Each way resets
 * the Source first, then ends in Show, which sets the body, its reader, the length and the palette
 * together. The bodies refer to data held elsewhere, so the Source's file and picture must be in
 * place before Show runs.
 */
#include "preview/source.h"

#include <utility>

#include "pixels/prepare.h"

namespace terevox::preview {

namespace {

// The body as the canvas reads it.
class BodyInput : public ListingInput {
 public:
  explicit BodyInput(const pixels::Body& body) : body_(body) {}
  ssize_t ReadAt(int64_t pos, uint8_t* out, size_t count) override { return body_.ReadAt(pos, out, count); }

 private:
  const pixels::Body& body_;
};

// Shows `body`, with its own palette or else the VGA's.
void Show(pixels::Body body, Source& source) {
  source.body = body;
  // The reader keeps a reference to source.body, not to the parameter, which ends with this call.
  // The Source must therefore stay at its address while the reader is in use.
  source.bytes = std::make_unique<BodyInput>(source.body);
  source.length = body.Length();
  if (body.IsPicture())
    source.palette.assign(body.Palette().begin(), body.Palette().end());
  else
    source.palette.assign(VgaPalette().begin(), VgaPalette().end());
}

}  // namespace

SourceResult OpenSource(const std::string& path, InputRule rule, bool raw, Source& source) {
  source = Source{};
  SourceResult result;
  result.file = OpenInput(path, rule, source.file);
  if (!result.file.ok()) return result;
  picture::FdSource bytes(source.file.fd.get(), static_cast<uint64_t>(source.file.length));
  pixels::PreparedPicture prepared = pixels::PreparePicture(bytes, {.raw = raw});
  switch (prepared.status) {
    case pixels::PreparedPicture::kUnreadable:
      // The error goes into result before the Source is reset, so the caller gets the reason along
      // with an empty Source.
      result.file = {FileFailure::kReadInput, prepared.error_number};
      source = Source{};
      return result;
    case pixels::PreparedPicture::kBad:
    case pixels::PreparedPicture::kBadPalette:  // not here: no remap is asked for
    case pixels::PreparedPicture::kColourMissing:
      result.bad_picture = prepared.error;
      source = Source{};
      return result;
    case pixels::PreparedPicture::kPicture:
      // Moved into the Source first: the body made on the next line must refer to the picture that
      // stays, not to the local one.
      source.picture = std::move(prepared.picture);
      Show(pixels::Body::Indices(source.picture), source);
      return result;
    case pixels::PreparedPicture::kRaw: break;
  }
  // Reached for raw content. The body reads through the descriptor that source.file owns, so that
  // file has to stay open as long as the body is used.
  Show(pixels::Body::File(source.file.fd.get(), source.file.length), source);
  return result;
}

FileResult OpenDecodedSource(const std::string& path, InputRule rule, const picture::Picture& decoded, Source& source) {
  source = Source{};
  const FileResult opened = OpenInput(path, rule, source.file);
  if (!opened.ok()) {
    source = Source{};
    return opened;
  }
  Show(pixels::Body::Indices(decoded), source);
  return opened;
}

void EmptySource(Source& source) {
  source = Source{};
  Show(pixels::Body::Memory(""), source);
}

}  // namespace terevox::preview
