#include "preview/source.h"

#include <string_view>

namespace terevox::preview {

namespace {

void ShowPicture(const picture::Picture& picture, Source& source) {
  const std::vector<uint8_t>& pixels = picture.pixels;
  source.bytes = std::make_unique<MemoryInput>(
      std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()));
  source.length = static_cast<int64_t>(pixels.size());
  source.picture_width = picture.width;
  for (const picture::Colour& c : picture.palette) source.palette.push_back({c.r, c.g, c.b});
}

}  // namespace

SourceResult OpenSource(const std::string& path, InputRule rule, bool raw, Source& source) {
  source = Source{};
  SourceResult result;
  result.file = OpenInput(path, rule, source.file);
  if (!result.file.ok()) return result;
  if (!raw) {
    picture::FdSource bytes(source.file.fd.get(), static_cast<uint64_t>(source.file.length));
    picture::Decoded decoded = picture::Decode(bytes);
    if (decoded.status == picture::Decoded::kBad) {
      if (decoded.error_number != 0)
        result.file = {FileFailure::kReadInput, decoded.error_number};
      else
        result.bad_picture = decoded.error;
      source = Source{};
      return result;
    }
    if (decoded.status == picture::Decoded::kPicture) {
      source.picture = std::move(decoded.picture);
      ShowPicture(source.picture, source);
      return result;
    }
  }
  source.bytes = std::make_unique<FdInput>(source.file.fd.get());
  source.length = source.file.length;
  source.palette.assign(VgaPalette().begin(), VgaPalette().end());
  return result;
}

FileResult OpenDecodedSource(const std::string& path, InputRule rule, const picture::Picture& decoded, Source& source) {
  source = Source{};
  const FileResult opened = OpenInput(path, rule, source.file);
  if (!opened.ok()) {
    source = Source{};
    return opened;
  }
  ShowPicture(decoded, source);
  return opened;
}

void EmptySource(Source& source) {
  source = Source{};
  source.bytes = std::make_unique<MemoryInput>("");
  source.palette.assign(VgaPalette().begin(), VgaPalette().end());
}

}  // namespace terevox::preview
