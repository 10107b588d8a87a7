/*
 * Turns a terminal's compiled description into a choice of colour depth. ReadTerminalColours
 * builds the list of directories, opens the first matching file and passes its bytes to
 * ParseTerminalColours, which walks them in file order through one Reader and fills a
 * TerminalColours. DepthOf is separate from that path and takes such a struct from whichever
 * source filled it. The Reader's position and its sticky failure flag are shared by the whole
 * walk, so the reads must stay in the order of the format.
 */
#include "base/colour_depth.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace terevox {

TerminalDepth DepthOf(const TerminalColours& t, const char* colorterm) {
  // As the screen sets up its colour pairs: 16 colours in 128 pairs, or 8
  // in 63 beside the terminal's own pair 0.
  const bool pairs = (t.colours >= 16 && t.pairs >= 129) || (t.colours >= 8 && t.pairs >= 64);
  // Tested before COLORTERM, so "truecolor" cannot give colours to a terminal that lacks usable
  // pairs.
  if (!t.has_colours || !pairs) return TerminalDepth::kNone;
  const bool truecolor =
      colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
  if (t.direct || truecolor) return TerminalDepth::k24Bit;
  // 8 colours with 64 pairs also end here as k16.
  return t.colours >= 256 ? TerminalDepth::k256 : TerminalDepth::k16;
}

namespace {

// The standard capabilities' places in a compiled entry.
constexpr size_t kMaxColours = 13, kMaxPairs = 14;
constexpr size_t kSetColourPair = 301, kSetForeground = 302, kSetBackground = 303;
constexpr size_t kSetAForeground = 359, kSetABackground = 360;
constexpr int kMagic16 = 0432, kMagic32 = 01036;  // 16- or 32-bit numbers

// Little-endian fields of an entry, any read past its end failing the parse.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  size_t at() const { return at_; }
  void Skip(size_t n) { Seek(at_ + n); }
  void Align() { Skip(at_ % 2); }
  // After a failure the position stays at the end and ok_ stays false, so callers may do several
  // reads and check ok() once.
  void Seek(size_t to) {
    ok_ = ok_ && to <= bytes_.size();
    at_ = ok_ ? to : bytes_.size();
  }
  int Byte() { return static_cast<int>(Unsigned(1)); }
  // The signed cast turns the bytes FF FF into -1, which marks an absent value.
  int Short() { return static_cast<int16_t>(Unsigned(2)); }
  int Number(int width) { return width == 4 ? static_cast<int32_t>(Unsigned(4)) : Short(); }
  std::vector<int> Numbers(size_t n, int width) {
    std::vector<int> out;
    for (size_t k = 0; k < n && ok_; ++k) out.push_back(Number(width));
    return out;
  }

 private:
  uint32_t Unsigned(size_t n) {
    // Subtracting cannot wrap, because at_ never exceeds the size.
    if (!ok_ || bytes_.size() - at_ < n) {
      ok_ = false;
      return 0;
    }
    uint32_t v = 0;
    // The cast through unsigned char stops bytes from 80h up from sign-extending. Bytes 1A 01 give
    // 011Ah, which is 0432 octal, the 16-bit magic.
    for (size_t k = 0; k < n; ++k) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + k])) << (8 * k);
    at_ += n;
    return v;
  }

  const std::string& bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

int Count(Reader& r) { return std::max(r.Short(), 0); }

// RGB or Tc among the extended capabilities, of whatever kind.
bool ExtendedDirect(Reader& r, const std::string& entry, int width) {
  // The counts are read left to right, as they lie in the entry.
  const size_t bools = Count(r), numbers = Count(r), strings = Count(r);
  r.Skip(2);  // the count of the table's items
  const size_t table_size = Count(r);
  std::vector<int> values;
  // Values are gathered as flags, numbers, strings, the same order as the names, so one index k
  // pairs a name with its value.
  for (size_t k = 0; k < bools; ++k) values.push_back(r.Byte());
  r.Align();
  for (int n : r.Numbers(numbers, width)) values.push_back(n);
  std::vector<int> string_offsets = r.Numbers(strings, 2);
  for (int o : string_offsets) values.push_back(o >= 0 ? 1 : 0);
  const std::vector<int> names = r.Numbers(bools + numbers + strings, 2);
  const size_t table = r.at();
  r.Skip(table_size);
  if (!r.ok()) return false;
  // The names follow the strings' values in the table.
  size_t names_at = 0;
  for (int o : string_offsets) {
    if (o < 0 || static_cast<size_t>(o) >= table_size) continue;
    const size_t end = entry.find('\0', table + static_cast<size_t>(o));
    // The largest end wins: if the last string is "abc" at offset 0, its NUL is at 3 and the names
    // start at 4.
    if (end != std::string::npos) names_at = std::max(names_at, end + 1 - table);
  }
  for (size_t k = 0; k < names.size() && k < values.size(); ++k) {
    if (names[k] < 0 || names_at + static_cast<size_t>(names[k]) >= table_size) continue;
    const char* name = entry.c_str() + table + names_at + static_cast<size_t>(names[k]);
    if ((std::strcmp(name, "RGB") == 0 || std::strcmp(name, "Tc") == 0) && values[k] > 0) return true;
  }
  return false;
}

}  // namespace

bool ParseTerminalColours(const std::string& entry, TerminalColours& out) {
  Reader r(entry);
  const int magic = r.Short();
  if (magic != kMagic16 && magic != kMagic32) return false;
  const int width = magic == kMagic32 ? 4 : 2;
  const size_t names_size = Count(r), bools = Count(r), numbers = Count(r), strings = Count(r);
  const size_t table_size = Count(r);
  r.Skip(names_size + bools);
  // Numbers start at an even offset: a 12-byte header, 21 bytes of names and 28 flags end at 61,
  // so one padding byte is skipped.
  r.Align();
  const std::vector<int> number = r.Numbers(numbers, width);
  const std::vector<int> string = r.Numbers(strings, 2);
  r.Skip(table_size);
  if (!r.ok()) return false;
  // An entry may stop before a capability's place, which then counts as absent.
  auto num = [&](size_t k) { return k < number.size() ? number[k] : -1; };
  auto has = [&](size_t k) { return k < string.size() && string[k] >= 0; };
  // Reached only once the standard part has been read whole, so a false return leaves out
  // untouched.
  out = TerminalColours{};
  out.colours = num(kMaxColours);
  out.pairs = num(kMaxPairs);
  out.has_colours = out.colours >= 0 && out.pairs >= 0 &&
                    ((has(kSetForeground) && has(kSetBackground)) ||
                     (has(kSetAForeground) && has(kSetABackground)) || has(kSetColourPair));
  // ok() is not checked after this, so an odd-sized entry without padding still parses, and a
  // broken extended part only leaves direct false.
  r.Align();
  if (r.at() + 10 <= entry.size()) out.direct = ExtendedDirect(r, entry, width);
  return true;
}

bool ReadTerminalColours(const std::string& name, TerminalColours& out) {
  if (name.empty() || name.find('/') != std::string::npos) return false;
  std::vector<std::string> dirs;
  if (const char* d = std::getenv("TERMINFO"); d != nullptr && *d != 0) dirs.emplace_back(d);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0)
    dirs.push_back(std::string(home) + "/.terminfo");
  const char* system[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr) {
    // An empty member stands for the system's directories.
    std::string rest = list;
    // ":/a" gives the system's directories, then /a.
    for (size_t from = 0;;) {
      const size_t colon = rest.find(':', from);
      const std::string d = rest.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
      if (d.empty())
        dirs.insert(dirs.end(), std::begin(system), std::end(system));
      else
        dirs.push_back(d);
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  dirs.insert(dirs.end(), std::begin(system), std::end(system));
  char hex[3];
  // "xterm" gives "78", so x/xterm is tried first and then 78/xterm in each directory.
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& d : dirs) {
    for (const std::string& sub : {std::string(1, name[0]), std::string(hex)}) {
      std::ifstream file(d + "/" + sub + "/" + name, std::ios::binary);
      if (!file) continue;
      const std::string entry((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      // The first file that opens decides, even when it does not parse.
      return ParseTerminalColours(entry, out);
    }
  }
  return false;
}

}  // namespace terevox
