// Helpers shared by the listing tests: a simple, slow reference writer that
// follows the listing's definition step by step (one formatted write per
// value, one positioned read per row, every line end CR LF), options in one
// line, and a scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/listing.h"
#include "engine/state.h"

namespace terevox::testing_support {

// Gives the tests two routes from the same options and bytes to a listing. ReferenceListing
// formats the text itself, while Listing sends the same arguments through WriteListing with input
// and output in memory, so a test can compare the results byte for byte. Options builds the record
// both routes take. ScratchDir with WriteFile and ReadFile serves the tests that need real files,
// and moves bytes in binary mode so that line ends stay as written.
inline std::string Crlf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    // The text passed in must hold bare line feeds: an existing CR LF would come out as CR CR LF.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Reads `count` bytes at `pos` of `in`; anything outside it is 0.
inline std::vector<uint8_t> ReferenceRead(const std::string& in, int64_t pos, int64_t count) {
  // A negative count gives an empty row, and the loop below then does not run.
  std::vector<uint8_t> row(static_cast<size_t>(count > 0 ? count : 0), 0);
  for (int64_t i = 0; i < count; ++i) {
    const int64_t p = pos + i;
    // Both ends are checked, as a position can be negative: reading 4 bytes at -2 gives 0, 0,
    // in[0], in[1].
    if (p >= 0 && p < static_cast<int64_t>(in.size())) row[static_cast<size_t>(i)] = static_cast<uint8_t>(in[p]);
  }
  return row;
}

inline std::string ReferenceListing(const ListingOptions& st, const std::string& in, const std::string& name,
                                    const ListingDate& d) {
  std::string o;
  char b[512];
  const std::string rule = ";" + std::string(77, '=');
  o += rule + "\r\n";
  std::snprintf(b, sizeof b, "; converted using Terevox, version %s\r\n", "Dec 15 1997");
  o += b;
  if (st.R_FileName == 1) {
    std::string upper = name;
    // Only ASCII letters change. Bytes above 0x7F fail this test whether char is signed or not, so
    // accented letters of a DOS code page stay as they are.
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    o += "; \xFE inputfile.......: " + upper + "\r\n";
  }
  if (st.R_FileSize == 1) {
    std::snprintf(b, sizeof b, "; \xFE input-filesize..: %ld byte\r\n", static_cast<long>(in.size()));
    o += b;
  }
  if (st.R_Date == 1) {
    std::snprintf(b, sizeof b, "; \xFE date............: %02d/%02d/%04d\r\n", d.month, d.day, d.year);
    o += b;
  }
  const OptionsSettingsRecord& s = st.OptionsSettings;
  // Both conditions are needed: the flag alone adds no geometry lines in whole-file mode.
  if (st.ConvertingMode == MODE_BLOCK && st.R_BlkInfo == 1) {
    std::snprintf(b, sizeof b, "; \xFE blocksize[x/y]..: %04d/%04d\r\n", s.BlockSize_X, s.BlockSize_Y);
    o += b;
    std::snprintf(b, sizeof b, "; \xFE blocknumber[x/y]: %04d/%04d\r\n", s.BlockNumber_X, s.BlockNumber_Y);
    o += b;
    std::snprintf(b, sizeof b, "; \xFE blockspace......: %04d\r\n", s.BlockSpace);
    o += b;
  }
  // The closing rule carries a blank before its line end, which the opening rule lacks.
  o += rule + " \r\n\r\n";
  if (st.R_LabelName == 1) {
    // strnlen stops at the end of the field, so a label that fills it without a terminator is not
    // read past.
    o += std::string(st.ASM_LabelName, strnlen(st.ASM_LabelName, sizeof st.ASM_LabelName)) + " LABEL";
    // A type code other than these three adds neither a word nor a line end, so the next text
    // follows directly after LABEL.
    if (st.ConvertingType == TYPE_BYTE) o += " BYTE\r\n";
    if (st.ConvertingType == TYPE_WORD) o += " WORD\r\n";
    if (st.ConvertingType == TYPE_DWORD) o += " DWORD\r\n";
  }
  if (st.ConvertingMode == MODE_WHOLEFILE &&
      (st.ConvertingType == TYPE_BYTE || st.ConvertingType == TYPE_WORD || st.ConvertingType == TYPE_DWORD)) {
    const int sz = st.ConvertingType == TYPE_BYTE ? 1 : st.ConvertingType == TYPE_WORD ? 2 : 4;
    const int n = sz == 1 ? 14 : sz == 2 ? 10 : 6;
    const char* prefix = sz == 4 ? "     DD " : sz == 2 ? "   DW " : "   DB ";
    const int64_t L = static_cast<int64_t>(in.size());
    // Whole values only. 23 bytes as words give 11 values: CHECK is 1 line of 10, REST is 1, and
    // the last byte is not listed.
    const int64_t CHECK = (L / sz) / n;
    const int64_t REST = (L / sz) - n * CHECK;
    int64_t pos = 0;
    // Reads at pos and moves it on, so the calls must come in file order.
    auto line = [&](int64_t items) {
      const std::vector<uint8_t> buf = ReferenceRead(in, pos, items * sz);
      pos += items * sz;
      o += prefix;
      for (int64_t y = 0; y < items * sz; y += sz) {
        const uint8_t* j = buf.data() + y;
        if (sz == 1) std::snprintf(b, sizeof b, "%03xh", j[0]);
        // Values are stored low byte first, so the bytes 34 12 print as 01234h. The leading 0
        // keeps a value such as 0feffh from being read as a name by the assembler.
        if (sz == 2) std::snprintf(b, sizeof b, "0%02x%02xh", j[1], j[0]);
        if (sz == 4) std::snprintf(b, sizeof b, "0%02x%02x%02x%02xh", j[3], j[2], j[1], j[0]);
        o += b;
        if (y + sz < items * sz) o += ",";
      }
      o += "\r\n";
    };
    for (int64_t i = 0; i < CHECK; ++i) line(n);
    if (REST >= 1) line(REST);
  }
  if (st.ConvertingMode == MODE_BLOCK) {
    // offset2 is the start of the current band and offset1 the position of the next row.
    int64_t offset1 = 0, offset2 = 0;
    for (int64_t v = 0; v < s.BlockNumber_Y; ++v) {
      for (int64_t z = 0; z < s.BlockNumber_X; ++z) {
        // Marker and rows begin with CR LF instead of ending with it, so the last row stays open
        // until the end line supplies its own.
        o += "\r\n;\xCD\xCD\xCD\xCD\xCD\xCD\x10";
        for (int64_t y = 0; y < s.BlockSize_Y; ++y) {
          o += "\r\n DB ";
          const std::vector<uint8_t> buf = ReferenceRead(in, offset1, s.BlockSize_X);
          for (int64_t i = 0; i < s.BlockSize_X; ++i) {
            std::snprintf(b, sizeof b, "%03x", buf[static_cast<size_t>(i)]);
            o += b;
            // With one byte per row this compares 0 with -1 and writes no comma.
            if (i <= s.BlockSize_X - 2) o += ",";
          }
          offset1 += s.MaxSize;
        }
        // Counted from the band's start, which drops what the rows added. With 3-byte blocks and a
        // space of 1, the second block starts 4 bytes after the first.
        offset1 = offset2 + (z + 1) * (s.BlockSize_X + s.BlockSpace);
      }
      // With 2 rows, a space of 1 and picture lines of 8 bytes, the next band starts (2 + 1) * 8 =
      // 24 bytes further on.
      offset2 += (int64_t{s.BlockSize_Y} + s.BlockSpace) * s.MaxSize;
      offset1 = offset2;
    }
  }
  // The literals are split because a hex escape takes all hex digits that follow: the e of "end"
  // or the f of "file" would otherwise become part of it.
  o += "\r\n;" + std::string(31, '=') + "\xFA" "end" "\xFA" "of" "\xFA" "file" "\xFA" + std::string(33, '=');
  return o;
}

// Options in one line: every remark and the label switch off unless set.
struct Options {
  int8_t mode = MODE_WHOLEFILE;
  int8_t type = TYPE_BYTE;
  int16_t bx = 32, by = 32, space = 1, nx = 5, ny = 5, max = 320;
  bool remarks = false;
  bool label = false;
  const char* label_name = "";

  ListingOptions Record() const {
    ListingOptions st;
    st.SetDefaultOptions();
    st.ConvertingMode = mode;
    st.ConvertingType = type;
    st.OptionsSettings = {bx, by, space, nx, ny, max};
    const int8_t r = remarks ? 1 : 0;
    st.R_BlkInfo = st.R_FileSize = st.R_Date = st.R_FileName = r;
    st.R_LabelName = label ? 1 : 0;
    // strncpy fills the rest of the 20 bytes with zeros, so no default label shows behind a
    // shorter one.
    std::strncpy(st.ASM_LabelName, label_name, 20);
    return st;
  }
};

// The default name and date are those the file tests pass to ConvertFile, so both outputs can be
// compared directly.
inline std::string Listing(const ListingOptions& st, const std::string& in, const std::string& name = "in.bin",
                           ListingDate date = {3, 5, 2024}) {
  std::string text;
  MemoryInput input(in);
  StringOutput output(text);
  const FileResult r = WriteListing(st, input, static_cast<int64_t>(in.size()), output, name, date);
  EXPECT_TRUE(r.ok());
  return text;
}

inline std::string Counting(size_t n) {
  std::string s(n, '\0');
  // Values start again at 0 after 255, so positions 256 apart look alike.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i & 0xFF);
  return s;
}

class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tvx-engine-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::abort();
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    // Tests take permissions away, and a directory without write permission would keep its files
    // from being removed. The error_code overloads are used so that the destructor does not throw
    // on a failed operation.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ec);
    std::filesystem::remove_all(path_, ec);
  }
  // Only joins the path; nothing is created.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  // The temporary stream is flushed and closed at the end of the statement, so a run started next
  // sees all the bytes. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}
inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, not an error.
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace terevox::testing_support
