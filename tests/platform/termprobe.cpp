// A small program over the real terminal for the scripted terminal tests:
// it draws a frame and a message-box-like layout, then shows each key word it
// reads (and appends it to the file named by the first argument) until the
// key word given as second argument (hex, default F10) arrives. F5 switches
// between that screen and page 3, which holds cells in 24-bit colours.
//
//   tvx_termprobe KEYFILE [ENDKEY] [--cursor]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/terminal.h"
#include "screen/screen.h"

using terevox::Screen;

int main(int argc, char** argv) {
  const char* key_file = argc > 1 ? argv[1] : nullptr;
  const unsigned long end_key = argc > 2 ? std::strtoul(argv[2], nullptr, 16) : 0x4400;
  const bool with_cursor = argc > 3 && std::strcmp(argv[3], "--cursor") == 0;

  terevox::TerminalPlatform platform;
  Screen scr(platform);
  scr.Font8x8();
  scr.ClearPage(1, 0, 0);
  scr.SetActivePage(1);
  scr.ClearPage(0, 1, 7);
  scr.DrawWin3D_UP(2, 1, 77, 22, terevox::DoubleBar, 1, 0);
  scr.PutString(4, 2, "Terevox terminal probe", 7, 0, 0);
  // Code page 437 glyphs, one of each kind: blocks, lines, symbols.
  const char glyphs[] = "\xB0\xB1\xB2\xDB \xC4\xB3\xDA\xBF\xC0\xD9\xC5 \xFE\x10\xFA\xE0\x01\x7F\x82\x81";
  scr.PutString(4, 4, glyphs, 7, 0, 0);
  // A message box layout: raised frame, text, OK button with hot K.
  scr.DrawWin3D_UP(20, 8, 59, 15, terevox::SingleBar, 1, 0);
  scr.PutString(24, 10, "Press keys; each shows below.", 7, 0, 0);
  scr.DrawButton_UP(36, 12, " OK ", 0, 4, 3, 0);
  scr.PutString(4, 18, "key:", 7, 0, 0);
  scr.PutString(4, 30, "row 30, below row 23", 1, 14, 0);
  if (with_cursor) {
    scr.CursorArt(14, 15, 0);
    scr.CursorPos(10, 18, 0);
  } else {
    scr.CursorArt(-1, -1, 0);
  }
  // Page 3: a title, a row of upper half blocks in 24-bit colours (blue
  // to red over black to green), one more block, a plain cell, and the last
  // key word.
  scr.ClearPage(3, 0, 7);
  scr.PutString(0, 0, "page 3", 0, 7, 3);
  for (int c = 0; c < 16; ++c) {
    const uint8_t v = static_cast<uint8_t>(c * 16);
    scr.PutRgb(c, 2, 0xDF, {v, 0, static_cast<uint8_t>(255 - v)}, {0, v, 0});
  }
  // Bright yellow over brown, which 8 colours show as bold brown on brown.
  scr.PutRgb(20, 2, 0xDF, {255, 255, 85}, {170, 85, 0});
  scr.PutString(0, 3, "plain", 1, 14, 3);
  scr.SetActivePage(0);

  FILE* out = key_file ? std::fopen(key_file, "a") : nullptr;
  int count = 0;
  for (;;) {
    scr.ReadKey();
    char text[16];
    std::snprintf(text, sizeof text, "%04X", scr.KeyWordSize);
    if (out) {
      std::fprintf(out, "%s\n", text);
      std::fflush(out);
    }
    scr.PutString(10, 18, text, 7, 4, 0);
    scr.PutString(0, 5, text, 0, 7, 3);
    if (scr.KeyWordSize == terevox::pc::KeyWord(terevox::pc::kF5))
      scr.SetActivePage(scr.GetActivePage() == 3 ? 0 : 3);
    char counter[32];
    std::snprintf(counter, sizeof counter, "count %d", ++count);
    scr.PutString(20, 18, counter, 7, 0, 0);
    if (scr.KeyWordSize == end_key) break;
  }
  if (out) std::fclose(out);
  scr.SetVideoMode(3);
  scr.platform().WriteConsole("probe done\n");
  scr.platform().Exit(0);
}
