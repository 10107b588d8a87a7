// Helpers shared by the tests of every layer that writes listings: options
// in one line, the engine's listing of a string, counting bytes, CR LF line
// ends, and the slow reference writer to compare with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/listing.h"
#include "support/reference_listing.h"

namespace terevox::testing_support {

inline std::string Crlf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The reference listing of the whole of `in`, named as typed.
inline std::string ReferenceListing(const ListingOptions& options, const std::string& in, const std::string& name,
                                    const ListingDate& date) {
  return reference::Listing(options, in, static_cast<int64_t>(in.size()), name, date);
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
    st.ConvertingMode = static_cast<ConvertingModeCode>(mode);
    st.ConvertingType = static_cast<ConvertingTypeCode>(type);
    st.OptionsSettings = {bx, by, space, nx, ny, max};
    const int8_t r = remarks ? 1 : 0;
    st.R_BlkInfo = st.R_FileSize = st.R_Date = st.R_FileName = r;
    st.R_LabelName = label ? 1 : 0;
    st.ASM_LabelName = std::string(label_name).substr(0, 20);
    return st;
  }
};

// A block grid: the block's size, the gap, blocks across and down, and
// MaxSize.
struct BlockGrid {
  int16_t bx, by, space, nx, ny, max;
};

// Block mode over `g` in `syntax`, every remark on, labelled "spr": where
// the tests of block listings start.
inline ListingOptions SprBlockOptions(const BlockGrid& g, Syntax syntax) {
  Options o;
  o.mode = MODE_BLOCK;
  o.bx = g.bx, o.by = g.by, o.space = g.space, o.nx = g.nx, o.ny = g.ny, o.max = g.max;
  o.remarks = true;
  o.label = true;
  o.label_name = "spr";
  ListingOptions options = o.Record();
  options.ListingSyntax = syntax;
  return options;
}

inline std::string Listing(const ListingOptions& st, const std::string& in, InputName name = "in.bin",
                           ListingDate date = {3, 5, 2024}) {
  std::string text;
  MemoryInput input(in);
  StringOutput output(text);
  const FileResult r = WriteListing(st, input, static_cast<int64_t>(in.size()), output, name, date);
  EXPECT_TRUE(r.ok());
  return text;
}

// The engine's listing of a picture of `pixels` (indices, a black
// palette), its size as the plan says (a packed one's size needs its
// streams).
inline std::string PictureListing(const ListingOptions& options, const std::string& pixels) {
  const std::string palette(768, '\0');
  const ListingPicture picture{pixels, palette};
  std::string text;
  MemoryInput input(pixels);
  StringOutput output(text);
  EXPECT_TRUE(WriteListing(options, input, 0, output, "sheet.png", {3, 5, 2024}, nullptr, &picture).ok());
  if (options.Compress == compress::Format::kNone) {
    EXPECT_EQ(text.size(), ListingSize(options, 0, "sheet.png", {3, 5, 2024}, &picture));
  }
  return text;
}

inline std::string Counting(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i & 0xFF);
  return s;
}

}  // namespace terevox::testing_support
