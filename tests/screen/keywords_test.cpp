// The named key words come out of the keyboard's table; a slip in how a name
// picks its row or modifier would change what a key does everywhere.
#include <gtest/gtest.h>

#include "screen/screen.h"

namespace terevox {
namespace {

TEST(KeyWords, NamedKeyWordsHaveTheKeyboardValues) {
  const struct {
    unsigned got, want;
  } cases[] = {
      {KEY_F2, 0x3C00},       {KEY_F3, 0x3D00},           {KEY_F4, 0x3E00},
      {KEY_F10, 0x4400},      {KEY_ALT_M, 0x3200},        {KEY_ALT_T, 0x1400},
      {KEY_ALT_R, 0x1300},    {KEY_ALT_O, 0x1800},        {KEY_ALT_L, 0x2600},
      {KEY_UP, 0x48E0},       {KEY_DOWN, 0x50E0},         {KEY_ENTER, 0x1C0D},
      {KEY_SPACE, 0x3920},    {KEY_PAD_PLUS, 0x4E2B},     {KEY_PAD_MINUS, 0x4A2D},
      {KEY_ALT_PAD_PLUS, 0x4E00}, {KEY_ALT_PAD_MINUS, 0x4A00}, {KEY_BACKSPACE, 0x0E08},
      {KEY_ESC, 0x011B},      {SCAN_K, 0x25},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << std::hex << c.want;
}

TEST(KeyWords, KeysThatLookAlikeHaveTheirOwnWords) {
  // The keypad's cursor keys, its Enter and the main block's + and - must not
  // pass for the keys the panels test.
  EXPECT_EQ(pc::KeyWord(pc::kPadUp), 0x4800);
  EXPECT_EQ(pc::KeyWord(pc::kPadDown), 0x5000);
  EXPECT_EQ(pc::KeyWord(pc::kPadEnter), 0xE00D);
  EXPECT_EQ(pc::KeyWord('=', pc::kShift), 0x0D2B);
  EXPECT_EQ(pc::KeyWord('-'), 0x0C2D);
  for (unsigned m : {0u, unsigned(pc::kShift), unsigned(pc::kCtrl), unsigned(pc::kAlt)})
    EXPECT_EQ(pc::KeyWord('k', m) >> 8, SCAN_K) << m;
  // Combinations the BIOS does not report give no word.
  EXPECT_EQ(pc::KeyWord('1', pc::kCtrl), 0);
  EXPECT_EQ(pc::KeyWord(pc::kPad8, pc::kAlt), 0);
}

}  // namespace
}  // namespace terevox
