/*
 * Feeds one small grid of half-block cells to AnsiLines at 24-bit, 256-colour and 16-colour depth
 * and compares the complete text, so a colour sent needlessly fails just like a missing one.
 */
#include <gtest/gtest.h>

#include "preview/ansi.h"

namespace terevox::preview {
namespace {

TEST(AnsiTest, ColoursAreSentWhereTheyChange) {
  // Two lines of three cells; the second cell repeats the first's top colour.
  const Rgb red{255, 0, 0}, blue{0, 0, 170}, grey{128, 128, 128};
  // Each pair is top colour, then bottom, sent as text and background colour. The fourth cell has
  // the same bottom grey as the third, yet it is sent again, because the reset ending each line
  // forgets both colours.
  const std::vector<HalfCell> cells = {{red, blue}, {red, grey}, {blue, grey}, {grey, grey}, {grey, grey}, {grey, grey}};
  const std::string kBlock = "\u2580";
  const struct {
    ColourDepth depth;
    std::string text;
  } kCases[] = {
      {ColourDepth::k24Bit,
       "\x1b[38;2;255;0;0m\x1b[48;2;0;0;170m" + kBlock + "\x1b[48;2;128;128;128m" + kBlock + "\x1b[38;2;0;0;170m" +
           kBlock + "\x1b[0m\n\x1b[38;2;128;128;128m\x1b[48;2;128;128;128m" + kBlock + kBlock + kBlock + "\x1b[0m\n"},
      {ColourDepth::k256,
       "\x1b[38;5;196m\x1b[48;5;19m" + kBlock + "\x1b[48;5;244m" + kBlock + "\x1b[38;5;19m" + kBlock +
           "\x1b[0m\n\x1b[38;5;244m\x1b[48;5;244m" + kBlock + kBlock + kBlock + "\x1b[0m\n"},
      // Text colour 4 (red) is ANSI 1, text colour 1 (blue) ANSI 4.
      {ColourDepth::k16,
       "\x1b[31m\x1b[44m" + kBlock + "\x1b[47m" + kBlock + "\x1b[34m" + kBlock + "\x1b[0m\n\x1b[37m\x1b[47m" + kBlock +
           kBlock + kBlock + "\x1b[0m\n"},
  };
  for (const auto& c : kCases) EXPECT_EQ(AnsiLines(cells, 3, 2, c.depth), c.text) << static_cast<int>(c.depth);
}

}  // namespace
}  // namespace terevox::preview
