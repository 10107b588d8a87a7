#include "codegen/unpack.h"

#include <span>
#include <string_view>

namespace terevox::codegen {

namespace {

// One instruction: the label it carries (a suffix to the routine's name),
// its text with '@' for the routine's name, and its encoded size. The text
// is the same for masm, nasm and gas: register operands and string
// instructions only, decimal numbers, explicitly short jumps.
struct Step {
  const char* label;
  const char* text;
  int size;
};

// Both routines begin alike: BX the stream's end, then per header (token)
// its first byte in AL, or the return at the end.
// clang-format off
constexpr Step kStart[] = {
    {"", "cld", 1},
    {"", "lodsw", 1},
    {"", "mov bx, ax", 2},
    {"", "add bx, si", 2},
    {"_next", "cmp si, bx", 2},
    {"", "jae @_done", 2},
    {"", "lodsb", 1},
};
// clang-format on

// PackBits: a header n < 128 copies n+1 bytes, n > 128 repeats the next
// byte 257-n times, 128 is skipped.
// clang-format off
constexpr Step kPackBits[] = {
    {"", "cbw", 1},
    {"", "test al, al", 2},
    {"", "js @_run", 2},
    {"", "inc ax", 1},
    {"", "xchg ax, cx", 1},
    {"", "rep movsb", 2},
    {"", "jmp short @_next", 2},
    {"_run", "cmp al, 128", 2},
    {"", "je @_next", 2},
    {"", "neg ax", 2},
    {"", "inc ax", 1},
    {"", "xchg ax, cx", 1},
    {"", "lodsb", 1},
    {"", "rep stosb", 2},
    {"", "jmp short @_next", 2},
    {"_done", "ret", 1},
};
// clang-format on

// The LZ4 block format: a token (literals count, match length - 4 in its
// nibbles, 15 extended by bytes up to one below 255), the literals, the
// match's 16-bit offset back; the last sequence has literals only. A match
// is copied by rep movsb within ES, byte by byte, so that an overlapping
// one repeats what it has just written.
// clang-format off
constexpr Step kLz4[] = {
    {"", "mov dl, al", 2},  // DL: the token
    {"", "mov cl, 4", 2},
    {"", "shr al, cl", 2},
    {"", "call @_count", 3},
    {"", "rep movsb", 2},  // the literals
    {"", "cmp si, bx", 2},
    {"", "jae @_done", 2},
    {"", "lodsw", 1},
    {"", "xchg ax, dx", 1},  // DX: the offset, AL: the token
    {"", "and al, 15", 2},
    {"", "call @_count", 3},
    {"", "add cx, 4", 3},
    {"", "push si", 1},
    {"", "mov si, di", 2},
    {"", "sub si, dx", 2},
    {"", "push ds", 1},
    {"", "push es", 1},
    {"", "pop ds", 1},
    {"", "rep movsb", 2},
    {"", "pop ds", 1},
    {"", "pop si", 1},
    {"", "jmp short @_next", 2},
    // CX: the nibble in AL, and when it is 15 the bytes that follow up to
    // the first below 255.
    {"_count", "cbw", 1},
    {"", "xchg ax, cx", 1},
    {"", "cmp cl, 15", 3},
    {"", "jne @_done", 2},
    {"_more", "lodsb", 1},
    {"", "mov ah, 0", 2},
    {"", "add cx, ax", 2},
    {"", "cmp al, 255", 2},
    {"", "je @_more", 2},
    {"_done", "ret", 1},  // both the routine's return and _count's
};
// clang-format on

// '@' in `text` replaced by `name`.
std::string Named(std::string_view text, const std::string& name) {
  std::string out;
  for (char c : text) {
    if (c == '@') out += name;
    else out += c;
  }
  return out;
}

std::span<const Step> StepsOf(Packing packing) {
  if (packing == Packing::kLz4) return kLz4;
  return kPackBits;
}

// The C functions, '@' for the name and '$' for the storage. The length
// word is read byte by byte: any host, any alignment.
constexpr const char* kPackBitsC[] = {
    "$size_t @(const unsigned char *in, unsigned char *out)",
    "{",
    "    const unsigned char *end = in + 2 + (in[0] | (size_t)in[1] << 8);",
    "    size_t n = 0;",
    "    for (in += 2; in < end;) {",
    "        unsigned h = *in++;",
    "        if (h < 128) {",
    "            for (h += 1; h > 0; --h) out[n++] = *in++;",
    "        } else if (h > 128) {",
    "            const unsigned char b = *in++;",
    "            for (h = 257 - h; h > 0; --h) out[n++] = b;",
    "        }",
    "    }",
    "    return n;",
    "}",
};

constexpr const char* kLz4C[] = {
    "$size_t @(const unsigned char *in, unsigned char *out)",
    "{",
    "    const unsigned char *end = in + 2 + (in[0] | (size_t)in[1] << 8);",
    "    size_t n = 0;",
    "    for (in += 2; in < end;) {",
    "        const unsigned token = *in++;",
    "        size_t count = token >> 4, from;",
    "        if (count == 15) do count += *in; while (*in++ == 255);",
    "        for (; count > 0; --count) out[n++] = *in++;",
    "        if (in >= end) break; /* the last sequence has literals only */",
    "        from = n - (in[0] | (size_t)in[1] << 8);",
    "        in += 2;",
    "        count = token & 15;",
    "        if (count == 15) do count += *in; while (*in++ == 255);",
    "        /* byte by byte: an overlapping match repeats what it wrote */",
    "        for (count += 4; count > 0; --count) out[n++] = out[from++];",
    "    }",
    "    return n;",
    "}",
};

}  // namespace

UnpackRoutine UnpackCode(Packing packing, const std::string& name) {
  UnpackRoutine r;
  r.lines.push_back({name, ""});
  for (std::span<const Step> steps : {std::span<const Step>(kStart), StepsOf(packing)})
    for (const Step& step : steps) {
      const std::string label = *step.label != '\0' ? name + step.label : std::string();
      r.lines.push_back({label, Named(step.text, name)});
      r.bytes += step.size;
    }
  return r;
}

std::vector<std::string> UnpackC(Packing packing, const std::string& name, const std::string& storage) {
  std::vector<std::string> out;
  const std::span<const char* const> lines =
      packing == Packing::kLz4 ? std::span<const char* const>(kLz4C) : std::span<const char* const>(kPackBitsC);
  for (const char* line : lines) {
    std::string text = Named(line, name);
    if (const size_t at = text.find('$'); at != std::string::npos) text.replace(at, 1, storage);
    out.push_back(text);
  }
  return out;
}

}  // namespace terevox::codegen
