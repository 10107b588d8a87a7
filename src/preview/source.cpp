#include "preview/source.h"

namespace terevox::preview {

FileResult OpenSource(const std::string& path, InputRule rule, Source& source) {
  source = Source{};
  const FileResult r = OpenInput(path, rule, source.file);
  if (!r.ok()) return r;
  source.bytes = std::make_unique<FdInput>(source.file.fd.get());
  source.length = source.file.length;
  source.palette.assign(VgaPalette().begin(), VgaPalette().end());
  return r;
}

void EmptySource(Source& source) {
  source = Source{};
  source.bytes = std::make_unique<MemoryInput>("");
  source.palette.assign(VgaPalette().begin(), VgaPalette().end());
}

}  // namespace terevox::preview
