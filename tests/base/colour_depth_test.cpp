// The one colour probe: what the full-screen preview and --preview=- take a
// terminal to show, and the compiled descriptions it reads without curses.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/colour_depth.h"

namespace terevox {
namespace {

TEST(ColourDepth, OneRuleForBothPreviews) {
  struct Case {
    TerminalColours terminal;
    const char* colorterm;
    TerminalDepth depth;
  };
  const Case cases[] = {
      {{false, -1, -1, false}, nullptr, TerminalDepth::kNone},       // vt100, dumb
      {{false, -1, -1, false}, "truecolor", TerminalDepth::kNone},   // COLORTERM cannot give colours
      {{true, 8, 63, false}, nullptr, TerminalDepth::kNone},         // too few pairs for the screen
      {{true, 8, 64, false}, nullptr, TerminalDepth::k16},           // xterm
      {{true, 16, 128, false}, nullptr, TerminalDepth::k16},         // the 8-colour pairs, then
      {{true, 256, 63, false}, "truecolor", TerminalDepth::kNone},   // no pairs for the screen at all
      {{true, 256, 65536, false}, nullptr, TerminalDepth::k256},     // xterm-256color
      {{true, 256, 65536, false}, "24bit", TerminalDepth::k24Bit},
      {{true, 256, 65536, false}, "truecolor", TerminalDepth::k24Bit},
      {{true, 256, 65536, false}, "yes", TerminalDepth::k256},
      {{true, 1 << 24, 65536, true}, nullptr, TerminalDepth::k24Bit},  // xterm-direct
  };
  for (const Case& c : cases)
    EXPECT_EQ(DepthOf(c.terminal, c.colorterm), c.depth)
        << c.terminal.colours << " colours, " << c.terminal.pairs << " pairs, " << (c.colorterm ? c.colorterm : "-");
}

std::string ReadEntry(const std::string& name) {
  for (const char* dir : {"/lib/terminfo/", "/usr/share/terminfo/"}) {
    std::ifstream f(std::string(dir) + name[0] + "/" + name, std::ios::binary);
    if (f) return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  return {};
}

// A cut or damaged entry is refused or read within its bytes, never past.
TEST(ColourDepth, DamagedEntriesAreReadWithinTheirBytes) {
  const std::string entry = ReadEntry("xterm-direct");
  if (entry.empty()) GTEST_SKIP() << "no xterm-direct entry";
  TerminalColours t;
  ASSERT_TRUE(ParseTerminalColours(entry, t));
  EXPECT_TRUE(t.direct);
  for (size_t n = 0; n < entry.size(); n += 7) (void)ParseTerminalColours(entry.substr(0, n), t);
  std::string damaged = entry;
  for (size_t k = 12; k < damaged.size(); k += 5) {
    damaged[k] = static_cast<char>(0xFF);
    (void)ParseTerminalColours(damaged, t);
  }
  EXPECT_FALSE(ParseTerminalColours("not a terminfo entry", t));
}

}  // namespace
}  // namespace terevox
