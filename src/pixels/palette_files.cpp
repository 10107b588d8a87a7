#include "pixels/palette_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "picture/picture.h"

namespace terevox::pixels {

namespace {

constexpr size_t kMostColours = 256;
// A text palette of 256 colours with names is a few KiB; a raw one 768 bytes.
constexpr size_t kMostBytes = size_t{1} << 20;

// The text's lines without their line ends (LF or CR LF), numbered from 1.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  // False at the end, with number() that of the line that is not there.
  bool Next(std::string_view& line) {
    if (at_ >= text_.size()) {
      number_ += ended_ ? 0 : 1;
      ended_ = true;
      return false;
    }
    size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at_ = end + 1;
    ++number_;
    return true;
  }
  int number() const { return number_; }

 private:
  std::string_view text_;
  size_t at_ = 0;
  int number_ = 0;
  bool ended_ = false;
};

bool Blank(char c) { return c == ' ' || c == '\t'; }

// Reads `count` decimal numbers 0-255 separated by blanks from the front of
// `line`; the rest (a GIMP colour's name) is left in `line`.
bool Numbers(std::string_view& line, int* out, int count) {
  for (int i = 0; i < count; ++i) {
    while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
    int n = 0, digits = 0;
    while (!line.empty() && line.front() >= '0' && line.front() <= '9' && digits < 4) {
      n = n * 10 + (line.front() - '0');
      line.remove_prefix(1);
      ++digits;
    }
    if (digits == 0 || n > 255 || (!line.empty() && !Blank(line.front()))) return false;
    out[i] = n;
  }
  return true;
}

PaletteFile Failed(std::string error) {
  PaletteFile f;
  f.error = std::move(error);
  return f;
}

std::string At(const char* kind, int line, const char* what) {
  return std::string(kind) + " line " + std::to_string(line) + ": " + what;
}

bool Empty(std::string_view line) {
  for (char c : line)
    if (!Blank(c)) return false;
  return true;
}

// A colour line "R G B" (JASC-PAL: nothing after; GIMP: a name may follow).
bool Colour(std::string_view line, bool name_after, Rgb& c) {
  int rgb[3];
  if (!Numbers(line, rgb, 3) || (!name_after && !Empty(line))) return false;
  c = {static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2])};
  return true;
}

// JASC-PAL: the magic line, "0100", the number of colours, a line each.
PaletteFile Jasc(Lines lines) {
  constexpr const char* kKind = "JASC-PAL";
  std::string_view line;
  lines.Next(line);
  if (!lines.Next(line) || line != "0100") return Failed(At(kKind, lines.number(), "version is not 0100"));
  int count = 0;
  if (!lines.Next(line) || !Numbers(line, &count, 1) || !Empty(line))
    return Failed(At(kKind, lines.number(), "no colour count"));
  if (count < 1) return Failed(At(kKind, lines.number(), "no colours"));
  PaletteFile f;
  f.kind = kKind;
  for (int i = 0; i < count; ++i) {
    Rgb c;
    if (!lines.Next(line)) return Failed(At(kKind, lines.number(), "the file ends before its last colour"));
    if (!Colour(line, false, c)) return Failed(At(kKind, lines.number(), "is not three numbers 0-255"));
    f.colours.push_back(c);
  }
  return f;
}

bool Header(std::string_view line) {
  for (const char* key : {"Name:", "Columns:"})
    if (line.starts_with(key)) return true;
  return false;
}

// GIMP: the magic line, optional Name: and Columns: lines, # comments, then
// "R G B name" lines.
PaletteFile Gimp(Lines lines) {
  constexpr const char* kKind = "GIMP palette";
  std::string_view line;
  lines.Next(line);
  PaletteFile f;
  f.kind = "GIMP";
  while (lines.Next(line)) {
    if (Empty(line) || line.front() == '#' || (f.colours.empty() && Header(line))) continue;
    Rgb c;
    if (!Colour(line, true, c)) return Failed(At(kKind, lines.number(), "is not three numbers 0-255 and a name"));
    if (f.colours.size() == kMostColours) return Failed(At(kKind, lines.number(), "a colour past the 256th"));
    f.colours.push_back(c);
  }
  if (f.colours.empty()) return Failed("GIMP palette has no colours");
  return f;
}

// 3 bytes a colour; 6-bit values are widened as a VGA DAC shows them.
PaletteFile Raw(std::string_view bytes, RawPalette raw) {
  if (bytes.empty() || bytes.size() % 3 != 0 || bytes.size() > 3 * kMostColours)
    return Failed("is no palette: not a picture, JASC-PAL or GIMP file, and " + std::to_string(bytes.size()) +
                  " bytes are no raw palette (3 bytes a colour, at most 768)");
  bool below64 = true;
  for (char b : bytes) below64 = below64 && static_cast<uint8_t>(b) < 64;
  if (raw == RawPalette::kVga && !below64)
    return Failed("has a byte of 64 or more, which no 6-bit VGA DAC value is (--remap-format=vga)");
  const bool vga = raw == RawPalette::kVga || (raw == RawPalette::kGuess && below64);
  PaletteFile f;
  f.kind = vga ? "raw VGA" : "raw RGB";
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint8_t c[3];
    for (size_t k = 0; k < 3; ++k) {
      const auto v = static_cast<uint8_t>(bytes[i + k]);
      c[k] = vga ? static_cast<uint8_t>(v << 2 | v >> 4) : v;
    }
    f.colours.push_back({c[0], c[1], c[2]});
  }
  return f;
}

PaletteFile FromPicture(picture::Decoded decoded) {
  if (decoded.status == picture::Decoded::kBad) return Failed(decoded.error);
  PaletteFile f;
  f.kind = picture::FormatName(decoded.picture.format);
  f.colours = std::move(decoded.picture.palette);
  return f;
}

}  // namespace

PaletteFile ReadPalette(std::string_view bytes, RawPalette raw) {
  picture::MemorySource source(bytes);
  picture::Decoded decoded = picture::Decode(source);
  if (decoded.status != picture::Decoded::kRaw) return FromPicture(std::move(decoded));
  Lines lines(bytes);
  std::string_view first;
  lines.Next(first);
  if (first == "JASC-PAL") return Jasc(Lines(bytes));
  if (first == "GIMP Palette") return Gimp(Lines(bytes));
  return Raw(bytes, raw);
}

PaletteFile LoadPalette(const std::string& path, RawPalette raw) {
  picture::Decoded decoded = picture::DecodeFile(path);
  if (decoded.status != picture::Decoded::kRaw) return FromPicture(std::move(decoded));
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return Failed(std::strerror(errno));
  std::string bytes(kMostBytes + 1, '\0');
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (std::ferror(file.get())) return Failed(std::strerror(errno));
  bytes.resize(got);
  if (got > kMostBytes) return Failed("is no palette: more than 1 MiB");
  return ReadPalette(bytes, raw);
}

}  // namespace terevox::pixels
