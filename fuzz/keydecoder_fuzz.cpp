// The key decoder with arbitrary bytes: no crash, no hang, every byte
// consumed once the wait for more has passed, no empty key word, never more
// events than bytes, mouse cells never before the first, and the same events
// whether the bytes arrive at once or in pieces (a sequence cut between two
// reads is kept, not lost).
//
// Input: a flag byte, a byte that chooses how the stream is cut, then the
// terminal's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/keydecoder.h"

namespace {

using terevox::Event;
using terevox::KeyDecoder;

[[noreturn]] void Fail(const char* what, std::string_view bytes) {
  std::fprintf(stderr, "%s; bytes:", what);
  for (unsigned char c : bytes) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  abort();
}

std::vector<Event> Decode(std::string_view bytes, bool linux_console, uint32_t cut_seed) {
  KeyDecoder decoder;
  decoder.SetLinuxConsole(linux_console);
  std::vector<Event> out;
  if (cut_seed == 0) {
    decoder.Feed(bytes, out);
  } else {
    // Pieces of 1 to 8 bytes, from a small generator.
    uint32_t state = cut_seed;
    size_t pos = 0;
    while (pos < bytes.size()) {
      state = state * 1103515245u + 12345u;
      const size_t n = 1 + (state >> 16) % 8;
      decoder.Feed(bytes.substr(pos, n), out);
      pos += n;
    }
  }
  decoder.Timeout(out);
  if (decoder.Pending()) Fail("bytes left pending after the wait", bytes);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool linux_console = data[0] & 1;
  const uint32_t cut_seed = 1u + data[1];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::vector<Event> whole = Decode(bytes, linux_console, 0);
  for (const Event& e : whole) {
    if (e.IsKey(0)) Fail("an empty key word", bytes);
    if (e.IsMouse() && (e.column < 0 || e.row < 0)) Fail("a mouse cell before the first", bytes);
  }
  if (whole.size() > bytes.size()) Fail("more events than bytes", bytes);
  if (Decode(bytes, linux_console, cut_seed) != whole) Fail("cutting the bytes changes the events", bytes);

  // Every key and modifier combination has a word or 0, never a stray read.
  (void)terevox::pc::KeyWord(static_cast<int8_t>(data[0]) * 8 + data[1], data[1] >> 5);
  return 0;
}
