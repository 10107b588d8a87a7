// GIF through giflib: the first frame placed on the logical screen, indices
// as stored, with the frame's own palette if it has one, else the global
// one. Screen outside the frame holds the background colour of the global
// palette (0 with a frame palette).
#include <bit>
#include <memory>
#include <vector>

#include "picture/decoder.h"
#include "picture/libraries.h"

namespace terevox::picture::detail {

namespace {

// giflib takes any count other than `length` as a failed read, so both the end of the data and a
// read that threw give 0. The CallbackReader keeps the thrown failure, which lets Raise tell the
// two apart.
int ReadStream(GifFileType* gif, GifByteType* out, int length) {
  auto* stream = static_cast<CallbackReader*>(gif->UserData);
  return stream->Read(out, static_cast<size_t>(length)) == CallbackReader::kRead ? length : 0;
}

struct GifClose {
  const GifCalls* lib;
  void operator()(GifFileType* gif) const { lib->DGifCloseFile(gif, nullptr); }
};

[[noreturn]] void Raise(const GifCalls& lib, const CallbackReader& stream, int error, const char* where) {
  if (stream.failed) throw stream.failure;
  if (error == D_GIF_ERR_READ_FAILED) Fail("GIF data ends %s", where);
  const char* reason = lib.GifErrorString(error);
  Fail("GIF is damaged %s: %s", where, reason != nullptr ? reason : "unknown error");
}

constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

void ReadFrame(const GifCalls& lib, GifFileType* gif, const CallbackReader& stream, Picture& picture,
               uint64_t max_pixels) {
  const GifImageDesc& frame = gif->Image;
  if (frame.Width <= 0 || frame.Height <= 0) Fail("GIF frame has no pixels");
  // A frame may reach past its screen, but no further than a picture may be
  // large: each of its pixels is decoded, shown or not.
  if (static_cast<uint64_t>(frame.Width) * static_cast<uint64_t>(frame.Height) > max_pixels)
    Fail("GIF frame is %d x %d pixels, more than 2^%d", frame.Width, frame.Height, std::countr_zero(max_pixels));
  std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
  // The rows of an interlaced frame come in four passes.
  std::vector<int> order;
  order.reserve(static_cast<size_t>(frame.Height));
  if (frame.Interlace) {
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kPassStart[pass]; y < frame.Height; y += kPassStep[pass]) order.push_back(y);
  } else {
    for (int y = 0; y < frame.Height; ++y) order.push_back(y);
  }
  // Decoding ends with the last row on the screen; the rest would be dropped.
  while (!order.empty() && int64_t{frame.Top} + order.back() >= picture.height) order.pop_back();
  char where[48];
  for (int fy : order) {
    const int64_t y = int64_t{frame.Top} + fy;
    std::snprintf(where, sizeof where, "in row %lld of %u", static_cast<long long>(y + 1), picture.height);
    if (lib.DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) Raise(lib, stream, gif->Error, where);
    if (y >= picture.height) continue;
    uint8_t* out = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
    for (int64_t x = 0; x < frame.Width && frame.Left + x < picture.width; ++x) out[frame.Left + x] = line[x];
  }
}

}  // namespace

void DecodeGif(Source& source, Picture& picture, const Rules& rules) {
  const GifCalls& lib = NeedLibrary(Gif, "GIF");
  CallbackReader stream(source);
  int error = 0;
  std::unique_ptr<GifFileType, GifClose> owner(lib.DGifOpen(&stream, ReadStream, &error), GifClose{&lib});
  if (!owner) Raise(lib, stream, error, "in its header");
  GifFileType* gif = owner.get();
  for (;;) {
    GifRecordType type;
    if (lib.DGifGetRecordType(gif, &type) == GIF_ERROR) Raise(lib, stream, gif->Error, "before its first image");
    if (type == TERMINATE_RECORD_TYPE) Fail("GIF has no image");
    if (type == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* block = nullptr;
      if (lib.DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        Raise(lib, stream, gif->Error, "before its first image");
      while (block != nullptr)
        if (lib.DGifGetExtensionNext(gif, &block) == GIF_ERROR)
          Raise(lib, stream, gif->Error, "before its first image");
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (lib.DGifGetImageDesc(gif) == GIF_ERROR) Raise(lib, stream, gif->Error, "in its first image's header");
    // A frame may be far smaller than the screen it lies on.
    SetSize(picture, gif->SWidth, gif->SHeight, rules.max_pixels);
    SizePixels(picture, kAnyRows, false, source.Size());
    const ColorMapObject* map = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
    if (map == nullptr) Fail("GIF has no palette");
    picture.bits = map->BitsPerPixel;
    for (int i = 0; i < map->ColorCount; ++i)
      picture.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    if (map == gif->SColorMap && gif->SBackGroundColor < map->ColorCount)
      std::fill(picture.pixels.begin(), picture.pixels.end(), static_cast<uint8_t>(gif->SBackGroundColor));
    ReadFrame(lib, gif, stream, picture, rules.max_pixels);
    return;
  }
}

}  // namespace terevox::picture::detail
