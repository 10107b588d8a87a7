// The conversion run on the main screen: status field, output size field,
// the listing it writes and the error box of each failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "support/app.h"
#include "support/listing.h"
#include "support/picture_files.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

// Each test starts with a 17-byte input and both paths written straight into the program's state,
// so it can call StartConverting without going through the file windows.
class ConversionRun : public AppTest {
 public:
  // Must stay declared before in and out: members are initialised in declaration order, and both
  // paths are built from it.
  ScratchDir dir;
  std::string in = dir / "pic.raw";
  std::string out = dir / "out.asm";

  void SetUp() override {
    // Pins the date in the listing, which the expected text has as {3, 5, 2024}. The value is
    // 12:00 UTC on that day.
    setenv("SOURCE_DATE_EPOCH", "1709640000", 1);  // 5 March 2024
    Start();
    WriteFile(in, Counting(17));
    Set(t.st.Inputfile, in);
    Set(t.st.Outputfile, out);
    t.st.TESTDUMMY = 1;
  }
  void TearDown() override { unsetenv("SOURCE_DATE_EPOCH"); }

  // Reads all 19 cells, columns 15 to 33 of row 10, so remains of a longer earlier text would show
  // up in a comparison.
  std::string SizeField() const { return Text(0, 15, 10, 19); }
};

TEST_F(ConversionRun, WritesTheListingShowsWorkingThenReadyAndTheSize) {
  t.st.options.OptionsSettings.MaxSize = 7;
  t.st.options.ASM_LabelName = "logo";
  // A copy taken before the run, because the checks below must tell whether the run altered the
  // path in place.
  const std::string typed = t.st.Inputfile;
  // Frames presented before the run must not count, so the check below compares against this
  // number.
  const int presents = p.presents;

  t.StartConverting();

  // The frame presented during the run shows the blinking "working...".
  ASSERT_GT(p.presents, presents);
  ASSERT_EQ(p.shown.size(), static_cast<size_t>(kPageBytes));
  // The last frame presented still says working, while page 0 further down already says ready: the
  // final status is in video memory but has not been presented when StartConverting returns.
  EXPECT_EQ(ShownText(69, 22, 10), "working...");
  // 0x94 is 0x14, red on blue, with bit 7 set, which VGA text mode shows as blinking.
  EXPECT_EQ(ShownAttr(69, 22), 0x94);

  const std::string listing = ReadFile(out);
  EXPECT_EQ(listing, Listing(t.st.options, Counting(17), typed, {3, 5, 2024}));
  std::string upper = typed;
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
  // before the call.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_NE(listing.find("inputfile.......: " + upper + "\r\n"), std::string::npos);
  EXPECT_STREQ(t.st.Inputfile, typed.c_str()) << "the typed path is kept for the next run";

  const std::string size = std::to_string(listing.size()) + " byte";
  EXPECT_STREQ(t.st.OutputfileLength, size.c_str());
  EXPECT_EQ(SizeField(), Padded(size, 19));
  for (int c = 15; c <= 33; ++c) EXPECT_EQ(Attr(0, c, 10), 0x7C) << c;
  EXPECT_EQ(Text(0, 69, 22, 10), "  ready...");
  // The two leading blanks, columns 69 and 70, are blue on blue (0x11); the visible text starts at
  // column 71 in 0x14.
  EXPECT_EQ(Attr(0, 69, 22), 0x11);
  EXPECT_EQ(Attr(0, 71, 22), 0x14);
  EXPECT_EQ(scr.GetActivePage(), 0);
}

// Covers both known states and a value that is neither, 7, which must blank the field. Each case
// is drawn over the working text, so a cell left unwritten keeps the wrong character or attribute.
TEST_F(ConversionRun, StatusField) {
  struct Case {
    int8_t art;
    const char* text;
    uint8_t first_attr, text_attr;
  };
  const Case cases[] = {
      {STATUS_READY, "  ready...", 0x11, 0x14},
      {STATUS_WORKING, "working...", 0x94, 0x94},
      {7, "          ", 0x11, 0x11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.art});
    t.ShowStatus(STATUS_WORKING);  // something to overwrite
    t.ShowStatus(c.art);
    EXPECT_EQ(Text(0, 69, 22, 10), c.text);
    EXPECT_EQ(Attr(0, 69, 22), c.first_attr);
    EXPECT_EQ(Attr(0, 78, 22), c.text_attr);
  }
  // Nothing outside columns 69-78 changes.
  const std::array<uint8_t, kVideoBytes> before = scr.video().memory;
  t.ShowStatus(STATUS_WORKING);
  t.ShowStatus(STATUS_READY);
  // Compares all four pages and the gaps between them. Only page 0, row 22, columns 69 to 78 may
  // differ: cells 1829 to 1838, or bytes 3658 to 3677.
  for (int i = 0; i < kVideoBytes; ++i) {
    const int cell = i / 2;
    if (i < kPageBytes && cell / 80 == 22 && cell % 80 >= 69 && cell % 80 <= 78) continue;
    ASSERT_EQ(scr.video().memory[i], before[i]) << i;
  }
}

// One failing run. prepare spoils the fresh files or settings just before the run; message and
// extcode are the two lines of the error box; check and note are optional and skipped when null.
struct FailureCase {
  const char* what;
  const char* message;
  const char* extcode;
  std::function<void(ConversionRun&)> prepare;
  // The field gives the size of whatever is at the output path after the failure: 16 byte for a
  // kept "previous listing", 17 byte when the output is the input, blank when there is no output.
  const char* size;  // the size field afterwards
  std::function<void(ConversionRun&)> check = nullptr;
  const char* note = nullptr;  // how the status bar begins, saying why
};

// Runs one table of failures through a single loop. Refused settings are listed separately because
// they share the extcode, the kept output and its size, and are then appended to the same table.
TEST_F(ConversionRun, FailuresShowTheirBoxAndLeaveTheMainScreen) {
  std::vector<FailureCase> cases = {
      {"input removed after it was accepted", "ERROR: can't open file.", "extcode: 02h [08h/03h/02h]",
       [](ConversionRun& r) {
         std::filesystem::remove(r.in);
         WriteFile(r.out, "previous listing");
       },
       "16 byte",
       [](ConversionRun& r) {
         EXPECT_EQ(ReadFile(r.out), "previous listing") << "a failed input open must not cut the output";
       }},
      {"input is a directory", "ERROR: can't open file.", "extcode: 05h [03h/03h/02h]",
       [](ConversionRun& r) {
         std::filesystem::remove(r.in);
         std::filesystem::create_directory(r.in);
       },
       ""},  // no output was made: no size, never "-1 byte"
      {"no output chosen yet", "ERROR: can't create file.", "extcode: 02h [08h/03h/02h]",
       [](ConversionRun& r) { std::memset(r.t.st.Outputfile, 0, sizeof r.t.st.Outputfile); }, ""},
      {"output is the input", "ERROR: can't create file.", "extcode: 20h [0ah/02h/02h]",
       [](ConversionRun& r) { Set(r.t.st.Outputfile, r.in); }, "17 byte",
       [](ConversionRun& r) { EXPECT_EQ(ReadFile(r.in), Counting(17)); }},
      {"output on a full disk", "ERROR: can't write file.", "extcode: 27h [01h/04h/02h]",
       [](ConversionRun& r) { Set(r.t.st.Outputfile, "/dev/full"); }, "0 byte"},
      {"a listing larger than the free space", "ERROR: can't write file.", "extcode: 27h [01h/04h/02h]",
       [](ConversionRun& r) {
         r.t.st.options.ConvertingMode = MODE_BLOCK;
         r.t.st.options.OptionsSettings = {9999, 9999, 9999, 9999, 9999, 9999};
         WriteFile(r.out, "previous listing");
       },
       "16 byte",
       [](ConversionRun& r) {
         EXPECT_EQ(ReadFile(r.out), "previous listing");
         // The input and the output are the only two entries allowed, so a temporary file left
         // behind fails the case.
         EXPECT_EQ(std::distance(std::filesystem::directory_iterator(r.dir.path()), {}), 2);
       }},
  };
  // Settings F2 refuses before it opens anything: the same box, the old
  // output kept, and the reason in the status bar where the command line
  // gives one. The fields each case changes from the defaults:
  const struct {
    const char* what;
    const char* message;
    std::function<void(ListingOptions&)> change;
    const char* note = nullptr;
    std::string input = {};  // the input's bytes, when not the 17 counting ones
  } refusals[] = {
      {"a label the syntax does not take", "ERROR: label not valid.",
       [](ListingOptions& o) {
         // ax is a register name in NASM, so it cannot serve as a label.
         o.ListingSyntax = Syntax::kNasm;
         o.ASM_LabelName = "ax";
       }},
      {"16-bit block addresses past 64 KiB", "ERROR: addresses need a DD table.",
       [](ListingOptions& o) {
         o.ConvertingMode = MODE_BLOCK;
         o.TileLabels = 1;
         // Seventeen blocks of 64 x 64 bytes come to 69632. The last one would begin at 16 * 4096
         // = 65536, just past the largest 16-bit address, 65535.
         o.OptionsSettings = {64, 64, 1, 17, 1, 320};
       }},
      {"a mask without a see-through colour", "ERROR: sprite options clash.",
       [](ListingOptions& o) {
         o.ConvertingMode = MODE_BLOCK;
         o.Mask = 1;
       },
       "--mask needs --transparent=INDEX"},
      {"sprite code of a raw file", "ERROR: sprite options clash.",
       [](ListingOptions& o) {
         o.ConvertingMode = MODE_BLOCK;
         // A see-through colour is set here so that the refusal comes from the raw input and not
         // from a missing index, which is the mask case above.
         o.Transparent = 0;
         o.SpriteCode = codegen::SpriteTarget::kMode13h;
         o.OptionsSettings = {4, 4, 0, 1, 1, 4};
       },
       "--sprite-code draws a picture's pixels, and the input"},
      {"each block once of a raw file", "ERROR: tile options clash.",
       [](ListingOptions& o) {
         o.ConvertingMode = MODE_BLOCK;
         o.Unique = 1;
         o.OptionsSettings = {4, 4, 0, 1, 1, 4};
       },
       "--unique takes a picture's blocks, and the input"},
      {"a tile map in whole-file mode", "ERROR: tile options clash.", [](ListingOptions& o) { o.TileMap = 1; },
       "--tilemap maps the blocks of block mode"},
      {"packed words", "ERROR: compress options clash.",
       [](ListingOptions& o) {
         o.ConvertingType = TYPE_WORD;
         o.Compress = compress::Format::kLz4;
       },
       "--compress lists its streams as bytes"},
      // Compiled sprites of 16 x 16 opaque pixels, about 900 bytes each.
      {"sprite routines past 64 KiB", "ERROR: addresses need a DD table.",
       [](ListingOptions& o) {
         o.ConvertingMode = MODE_BLOCK;
         o.ListingSyntax = Syntax::kNasm;
         o.Transparent = 255;
         o.SpriteCode = codegen::SpriteTarget::kMode13h;
         // Ninety sprites side by side make the picture 1440 pixels wide. At about 900 bytes each
         // their code is near 81000 bytes, past 65536.
         o.OptionsSettings = {16, 16, 0, 90, 1, 16 * 90};
       },
       nullptr, PngFile(Pattern(16 * 90, 16, 16))},
  };
  // The lambda keeps a reference to the array element, so refusals must live until the cases have
  // run.
  for (const auto& r : refusals)
    cases.push_back({r.what, r.message, "extcode: 7bh [09h/03h/02h]",
                     [&r](ConversionRun& run) {
                       // Only the sprite routine case brings its own input, a PNG; the others keep
                       // the 17 counting bytes.
                       if (!r.input.empty()) WriteFile(run.in, r.input);
                       r.change(run.t.st.options);
                       WriteFile(run.out, "previous listing");
                     },
                     "16 byte", [](ConversionRun& run) { EXPECT_EQ(ReadFile(run.out), "previous listing"); }, r.note});
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh files for each case.
    std::filesystem::remove_all(in);
    std::filesystem::remove(out);
    WriteFile(in, Counting(17));
    Set(t.st.Inputfile, in);
    Set(t.st.Outputfile, out);
    // Cases change the options freely; this copy is put back at the end of the pass so that no
    // setting reaches the next case.
    const ListingOptions defaults = t.st.options;
    c.prepare(*this);
    // Taken after prepare and before the run, so the comparison below sees only what the run
    // itself drew.
    const std::array<uint8_t, kVideoBytes> before = scr.video().memory;

    int box_page = -1;
    std::string box_message, box_code;
    // Called before a key is delivered, while the box is still up, which is the only moment its
    // page and text can be read. If no key is asked for, box_page stays -1 and the case fails.
    p.before_key = [&](uint16_t) {
      box_page = scr.GetActivePage();
      box_message = ShownText(27, 13, static_cast<int>(std::strlen(c.message)));
      box_code = ShownText(27, 14, static_cast<int>(std::strlen(c.extcode)));
    };
    // Queued first, because StartConverting waits for the key that dismisses the box before it
    // returns.
    p.Press(KEY_ENTER);
    t.StartConverting();
    // The callback refers to locals of this loop pass, so it must be removed before they go out of
    // scope.
    p.before_key = nullptr;

    EXPECT_EQ(box_page, 1);
    EXPECT_EQ(box_message, c.message);
    EXPECT_EQ(box_code, c.extcode);
    EXPECT_EQ(scr.GetActivePage(), 0);
    EXPECT_EQ(SizeField(), Padded(c.size, 19));
    EXPECT_EQ(Text(0, 69, 22, 10), "  ready...");
    for (int i = 0; i < kPageBytes; ++i) {
      const int cell = i / 2;
      if (cell / 80 == 10 && cell % 80 >= 15 && cell % 80 <= 33) continue;
      // A note may replace the key help left of column 69; the status field to its right must
      // still match.
      if (c.note != nullptr && cell / 80 == 22 && cell % 80 < 69) continue;
      ASSERT_EQ(scr.video().memory[i], before[i]) << "main screen cell " << cell;
    }
    if (c.note != nullptr) {
      EXPECT_EQ(Text(0, 1, 22, static_cast<int>(std::strlen(c.note))), c.note);
    }
    if (c.check) c.check(*this);
    t.st.options = defaults;
  }
}

// Esc during a run cancels it between buffers: the old output stays, no
// temporary file is left, no box; the status bar says so over the key help
// until the next action, the rest of the status row is as before the run.
// Other keys typed meanwhile stay queued.
TEST_F(ConversionRun, EscCancelsARunAndTheOldOutputStays) {
  WriteFile(in, Counting(256 << 10));  // a listing of several buffers
  WriteFile(out, "previous listing");
  // F3 is queued ahead of Esc, so the run has to find Esc behind another key and take out only
  // that one.
  p.TypeAhead(KEY_F3);
  p.TypeAhead(KEY_ESC);
  const std::array<uint8_t, kVideoBytes> before = scr.video().memory;
  t.StartConverting();
  EXPECT_EQ(ReadFile(out), "previous listing");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  EXPECT_EQ(scr.GetActivePage(), 0);
  EXPECT_EQ(SizeField(), Padded("16 byte", 19));
  ASSERT_EQ(p.typed_ahead.size(), 1u);
  EXPECT_EQ(p.typed_ahead.front(), KEY_F3);
  // The message is padded to 63 cells, columns 1 to 63, so none of the key help may remain after
  // it.
  EXPECT_EQ(Text(0, 1, 22, 63), Padded("run cancelled: the output is as it was", 63));
  for (int i = 0; i < kPageBytes; ++i) {
    const int cell = i / 2;
    if (cell / 80 == 10 && cell % 80 >= 15 && cell % 80 <= 33) continue;
    if (cell / 80 == 22 && cell % 80 >= 1 && cell % 80 <= 63) continue;
    ASSERT_EQ(scr.video().memory[i], before[i]) << "main screen cell " << cell;
  }
  // The next action (F1 and Esc here) brings the key help back.
  p.Press({KEY_F1, KEY_ESC});
  // The script holds no F10, so running out of keys is the expected way out of MainControl, with
  // the screen left for the comparison.
  EXPECT_THROW(t.MainControl(), KeysExhausted);
  // A row is 160 bytes, so row 22 is bytes 3520 to 3679, compared whole this time, message area
  // included.
  for (int i = 22 * 160; i < 23 * 160; ++i) ASSERT_EQ(scr.video().memory[i], before[i]) << "status bar byte " << i;
}

}  // namespace
}  // namespace terevox
