// What the terminal's description (terminfo) says, read once before anything
// is sent to the terminal: the strings that take and give back the screen,
// the cursor shapes and the sequences its keys send.
#pragma once

#include <string>
#include <vector>

namespace terevox {

struct TerminalDescription {
  std::string smcup, rmcup, smkx, rmkx, cnorm, civis, sgr0, cup, op;
  std::string cursor_style;  // the text field's underline, when the shape can be chosen
  std::string cursor_reset;  // the shape given back on leaving

  struct KeySequence {
    std::string bytes;
    int key;  // pc::Key
    unsigned modifiers;
  };
  std::vector<KeySequence> keys;
  bool linux_console = false;  // its keypad and F1-F5 need their own forms
  // 24-bit colours by terminfo's RGB or Tc (COLORTERM counts too, in the
  // colour probe).
  bool truecolour = false;
  // It reports the mouse (kmous) in a form that takes the SGR reports: the
  // Linux console knows the old byte form only.
  bool mouse = false;
};

// Reads the description of $TERM for the terminal on fd. False when there
// is none.
bool ReadTerminalDescription(int fd, TerminalDescription& out);

}  // namespace terevox
