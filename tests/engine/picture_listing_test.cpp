// A decoded picture as the listing's input: the body lists its indices, the
// frame keeps the file's size, the palette lines come before the end line,
// and ListingSize knows the exact size of all of it.
#include <gtest/gtest.h>

#include <string>

#include "engine/listing.h"
#include "support/listing.h"

namespace terevox {
namespace {

using namespace testing_support;

struct PictureRun {
  std::string text;
  FileResult result;
};

PictureRun ListPicture(const ListingOptions& options, const std::string& file, const ListingPicture& picture) {
  PictureRun run;
  MemoryInput input(file);
  StringOutput output(run.text);
  run.result = WriteListing(options, input, static_cast<int64_t>(file.size()), output, "pic.pcx", {3, 5, 2024},
                            nullptr, &picture);
  return run;
}

TEST(PictureListing, BodyFromIndicesFrameFromFileSizeExact) {
  const std::string file(1234, '\x55');  // the file's bytes never reach the body
  const std::string pixels = Counting(6 * 4);
  const std::string palette = "\xff\x80\x04\x08\x10\xfc";
  const ListingPicture picture{pixels, palette};
  ListingOptions block;
  block.SetDefaultOptions();
  block.ConvertingMode = MODE_BLOCK;
  block.OptionsSettings = {2, 2, 0, 3, 2, 6};
  ListingOptions whole;
  whole.SetDefaultOptions();
  whole.ListPixels = 1;
  struct Case {
    const char* name;
    ListingOptions options;
    std::string raw_equal;  // the listing must equal the raw listing of the indices, but for the size line
  };
  auto with = [](ListingOptions o, auto change) {
    change(o);
    return o;
  };
  const Case cases[] = {
      {"block", block, Listing(block, pixels)},
      {"block, VGA palette", with(block, [](ListingOptions& o) { o.PaletteOut = PALETTE_VGA; }), ""},
      {"block, nasm", with(block, [](ListingOptions& o) { o.ListingSyntax = Syntax::kNasm; }), ""},
      {"whole-file indices", whole, Listing(whole, pixels)},
      {"whole-file indices as words, RGB palette",
       with(whole, [](ListingOptions& o) { o.ConvertingType = TYPE_WORD; o.PaletteOut = PALETTE_RGB; }), ""},
      {"whole-file file bytes, palette", with(whole, [](ListingOptions& o) { o.ListPixels = 0; o.PaletteOut = PALETTE_VGA; }),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureRun run = ListPicture(c.options, file, picture);
    ASSERT_TRUE(run.result.ok());
    EXPECT_EQ(run.text.size(),
              ListingSize(c.options, static_cast<int64_t>(file.size()), "pic.pcx", {3, 5, 2024}, &picture));
    if (c.options.ListingSyntax == Syntax::kClassic) {
      EXPECT_NE(run.text.find("input-filesize..: 1234 byte"), std::string::npos);
    }
    const bool indices = c.options.ConvertingMode == MODE_BLOCK || c.options.ListPixels == 1;
    EXPECT_EQ(run.text.find("055") == std::string::npos, indices);
    if (!c.raw_equal.empty()) {
      std::string expected = c.raw_equal;
      expected.replace(expected.find("24 byte"), 7, "1234 byte");
      expected.replace(expected.find("IN.BIN"), 6, "PIC.PCX");
      EXPECT_EQ(run.text, expected);
    }
    EXPECT_EQ(run.text.find("palette") != std::string::npos, c.options.PaletteOut != PALETTE_NONE);
  }
}

// --offset/--length with --pixels choose indices, so the size line counts
// the part in indices, out of the picture's, even where the file is smaller.
TEST(PictureListing, ARangeOfIndicesIsShownInIndices) {
  const std::string file(10, '\x55');
  const std::string pixels = Counting(24);
  const ListingPicture picture{pixels, ""};
  struct Case {
    Syntax syntax;
    int64_t offset, length;
    std::string size_line;
  };
  const Case cases[] = {
      {Syntax::kClassic, 20, 3, "3 byte (at 20 of 24)"},
      {Syntax::kClassic, 4, -1, "20 byte (at 4 of 24)"},
      {Syntax::kClassic, 24, -1, "0 byte (at 24 of 24)"},
      {Syntax::kNasm, 20, 3, "3 byte (at 20 of 24)"},
      {Syntax::kC, 0, 12, "12 byte (at 0 of 24)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size_line);
    ListingOptions o;
    o.SetDefaultOptions();
    o.ListPixels = 1;
    o.ListingSyntax = c.syntax;
    o.ListOffset = c.offset;
    o.ListLength = c.length;
    const PictureRun run = ListPicture(o, file, picture);
    ASSERT_TRUE(run.result.ok());
    EXPECT_NE(run.text.find("input-filesize..: " + c.size_line + (c.syntax == Syntax::kC ? " */" : "")),
              std::string::npos)
        << run.text;
    EXPECT_EQ(run.text.size(), ListingSize(o, static_cast<int64_t>(file.size()), "pic.pcx", {3, 5, 2024}, &picture));
  }
}

}  // namespace
}  // namespace terevox
