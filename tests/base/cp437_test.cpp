// Code page 437 <-> Unicode: the screen's glyphs, and which typed or given
// text has a code page 437 form at all.
#include <gtest/gtest.h>

#include <string>

#include "base/cp437.h"

namespace terevox {
namespace {

TEST(Cp437, EveryByteRoundTripsThroughUtf8) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    std::string back;
    ASSERT_TRUE(Utf8ToCp437(Cp437ToUtf8(byte), back)) << b;
    EXPECT_EQ(back, byte) << b;
  }
}

TEST(Cp437, GlyphsAndCodePoints) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
    int back;  // the byte of the glyph as text
  };
  // Control codes show as their glyphs on screen but stay themselves as text:
  // the glyph of a control code has no byte.
  for (const Case& c : {Case{0x00, 0x0000, 0x00}, Case{0x01, 0x263A, -1}, Case{0x0A, 0x25D9, -1},
                        Case{0x41, 'A', 0x41}, Case{0x7F, 0x2302, -1}, Case{0x84, 0x00E4, 0x84},
                        Case{0xB0, 0x2591, 0xB0}, Case{0xCD, 0x2550, 0xCD}, Case{0xE1, 0x00DF, 0xE1},
                        Case{0xFA, 0x00B7, 0xFA}, Case{0xFE, 0x25A0, 0xFE}, Case{0xFF, 0x00A0, 0xFF}}) {
    SCOPED_TRACE(int{c.byte});
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph);
    EXPECT_EQ(UnicodeToCp437(c.glyph), c.back);
  }
  EXPECT_EQ(UnicodeToCp437('\n'), '\n');
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1);  // the euro sign has no byte
}

TEST(Cp437, Utf8ThatHasNoCodePage437Form) {
  struct Case {
    const char* what;
    std::string text;
    std::string sanitized;  // as valid UTF-8: each byte outside a sequence as "?"
  };
  const Case cases[] = {
      {"a character without a byte", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"a character beyond the BMP", "x\xF0\x9F\x98\x80", "x\xF0\x9F\x98\x80"},
      {"a lone continuation byte", "\x80", "?"},
      {"a cut sequence", "a\xC3", "a?"},
      {"a lead byte followed by ASCII", "\xC3" "A", "?A"},
      {"a cut sequence before a whole one", "\xE6\x97\xE6\x97\xA5", "??\xE6\x97\xA5"},
      {"an invalid lead byte", "\xFF", "?"},
      {"Latin-1, not UTF-8", "caf\xE9.bin", "caf?.bin"},
      {"an overlong line feed", "\xC0\x8A", "??"},
      {"an overlong A", "\xC1\x81", "??"},
      {"an overlong A in three bytes", "\xE0\x81\x81", "???"},
      {"a surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = "untouched";
    EXPECT_FALSE(Utf8ToCp437(c.text, out));
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(SanitizedUtf8(c.text), c.sanitized);
  }
  std::string out;
  ASSERT_TRUE(Utf8ToCp437("gr\xC3\xB6\xC3\x9F" "e \xE2\x96\xA0", out));
  EXPECT_EQ(out, "gr\x94\xE1" "e \xFE");
}

}  // namespace
}  // namespace terevox
