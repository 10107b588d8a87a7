/*
 * Encodes a canvas with libspng and sends the result to a file descriptor. WritePng checks the
 * size, gets the library's calls, sets up the encoder and passes it the canvas lines one by one;
 * the encoder hands its output to WriteToFd. One status, rc, runs through the setup and the row
 * loop, so that a failure skips the later encoding steps.
 */
#include "preview/png.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "picture/libraries.h"

namespace terevox::preview {

namespace {

struct Sink {
  int fd;
  int error_number = 0;
};

// write may take fewer bytes than asked, so the loop goes on from where it stopped. The errno is
// kept in the Sink because the return value tells libspng no more than that I/O failed.
int WriteToFd(spng_ctx*, void* user, void* data, size_t length) {
  auto* sink = static_cast<Sink*>(user);
  const auto* p = static_cast<const uint8_t*>(data);
  while (length > 0) {
    const ssize_t n = write(sink->fd, p, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      sink->error_number = errno;
      return SPNG_IO_ERROR;
    }
    p += n;
    length -= static_cast<size_t>(n);
  }
  return 0;
}

struct CtxFree {
  const picture::SpngCalls* png;
  void operator()(spng_ctx* ctx) const { png->spng_ctx_free(ctx); }
};

}  // namespace

std::optional<std::string> TooLarge(const Canvas& canvas) {
  const int64_t width = canvas.Width(), height = canvas.Height();
  if (width <= 0 || height <= 0) return "the preview would be empty";
  // Divides instead of multiplying so that the test cannot overflow. At height 3 the widest canvas
  // allowed is 89478485; one column more makes 268435458 pixels, above 268435456.
  if (width <= kMaxCanvasPixels / height) return std::nullopt;
  return "the preview would be " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
         std::to_string(kMaxCanvasPixels);
}

PngResult WritePng(Canvas& canvas, int fd, RunObserver* watch) {
  PngResult result;
  const int64_t width = canvas.Width(), height = canvas.Height();
  if (auto why = TooLarge(canvas)) {
    result.failure = PngResult::kTooLarge;
    result.reason = *why;
    return result;
  }
  std::string why;
  const picture::SpngCalls* png = picture::Spng(why);
  if (png == nullptr) {
    result.failure = PngResult::kOutput;
    result.reason = "cannot write PNG pictures: " + why;
    return result;
  }
  std::unique_ptr<spng_ctx, CtxFree> ctx(png->spng_ctx_new(SPNG_CTX_ENCODER), CtxFree{png});
  Sink sink{fd};
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(width);
  ihdr.height = static_cast<uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  int rc = ctx ? 0 : SPNG_EMEM;
  if (rc == 0) rc = png->spng_set_png_stream(ctx.get(), WriteToFd, &sink);
  if (rc == 0) rc = png->spng_set_ihdr(ctx.get(), &ihdr);
  // No image is passed because the rows follow in the loop below; the finalize flag has the end of
  // the PNG written after the last row.
  if (rc == 0)
    rc = png->spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
  std::vector<Rgb> line(static_cast<size_t>(width));
  static_assert(sizeof(Rgb) == 3);
  for (int64_t y = 0; rc == 0 && y < height; ++y) {
    // Stopping here, or on a read error below, leaves in fd what was already written.
    if (watch != nullptr && !watch->Continue(static_cast<uint64_t>(y))) {
      result.failure = PngResult::kStopped;
      return result;
    }
    if (!canvas.Line(y, 0, 1, width, line.data())) {
      result.failure = PngResult::kInput;
      result.error_number = errno;
      result.reason = std::strerror(errno);
      return result;
    }
    rc = png->spng_encode_row(ctx.get(), line.data(), line.size() * sizeof(Rgb));
    // SPNG_EOI is libspng's answer to the last row and counts as success there; on an earlier row
    // it stays an error.
    if (rc == SPNG_EOI) rc = y + 1 == height ? 0 : rc;
  }
  if (rc != 0) {
    result.failure = PngResult::kOutput;
    result.error_number = sink.error_number;
    result.reason = sink.error_number != 0 ? std::strerror(sink.error_number) : png->spng_strerror(rc);
  }
  return result;
}

}  // namespace terevox::preview
