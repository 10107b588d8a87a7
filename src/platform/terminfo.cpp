#include "platform/terminfo.h"

#include <cstdlib>
#include <cstring>

#include "screen/keywords.h"

// ncurses last: its headers define short names (lines, columns, ...).
#include "platform/curses_calls.h"

namespace terevox {

namespace {

// A terminfo string, or empty when the terminal has none.
std::string Cap(const char* name) {
  const CursesCalls& nc = Curses();
  char* s = nc.tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

// A terminfo capability that is there, whatever its kind: RGB may be a
// flag, a number or a string.
bool Flag(const char* name) {
  const CursesCalls& nc = Curses();
  char* n = const_cast<char*>(name);
  if (nc.tigetflag(n) > 0 || nc.tigetnum(n) > 0) return true;
  char* s = nc.tigetstr(n);
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

struct KeyCap {
  const char* cap;
  int key;
  unsigned modifiers;
};
constexpr KeyCap kKeyCaps[] = {
    {"kf1", pc::kF1, 0},      {"kf2", pc::kF2, 0},       {"kf3", pc::kF3, 0},     {"kf4", pc::kF4, 0},
    {"kf5", pc::kF5, 0},      {"kf6", pc::kF6, 0},       {"kf7", pc::kF7, 0},     {"kf8", pc::kF8, 0},
    {"kf9", pc::kF9, 0},      {"kf10", pc::kF10, 0},     {"kf11", pc::kF11, 0},   {"kf12", pc::kF12, 0},
    {"kcuu1", pc::kUp, 0},    {"kcud1", pc::kDown, 0},   {"kcub1", pc::kLeft, 0}, {"kcuf1", pc::kRight, 0},
    {"khome", pc::kHome, 0},  {"kend", pc::kEnd, 0},     {"kich1", pc::kIns, 0},  {"kdch1", pc::kDel, 0},
    {"kpp", pc::kPgUp, 0},    {"knp", pc::kPgDn, 0},     {"kcbt", pc::kTab, pc::kShift},
    {"kent", pc::kPadEnter, 0}, {"kb2", pc::kPadBegin, 0},
};

}  // namespace

bool ReadTerminalDescription(int fd, TerminalDescription& out) {
  const CursesCalls& nc = Curses();
  int error = 0;
  if (nc.setupterm(nullptr, fd, &error) != OK) return false;
  out = TerminalDescription{};
  out.smcup = Cap("smcup");
  out.rmcup = Cap("rmcup");
  out.smkx = Cap("smkx");
  out.rmkx = Cap("rmkx");
  out.cnorm = Cap("cnorm");
  out.civis = Cap("civis");
  out.sgr0 = Cap("sgr0");
  out.cup = Cap("cup");
  out.op = Cap("op");
  // A terminal that can choose its cursor's shape also knows shape 0, its
  // user's own choice: that one is given back, not Se's fixed block.
  const std::string ss = Cap("Ss");
  if (!ss.empty()) {
    if (const char* s = nc.tiparm(ss.c_str(), 4)) out.cursor_style = s;
    if (const char* s = nc.tiparm(ss.c_str(), 0)) out.cursor_reset = s;
  }
  for (const KeyCap& c : kKeyCaps) {
    std::string s = Cap(c.cap);
    if (!s.empty()) out.keys.push_back({std::move(s), c.key, c.modifiers});
  }
  const char* term = std::getenv("TERM");
  out.linux_console = term != nullptr && std::strncmp(term, "linux", 5) == 0;
  out.truecolour = Flag("RGB") || Flag("Tc");
  out.mouse = !Cap("kmous").empty() && !out.linux_console;
  nc.del_curterm(*nc.cur_term);
  return true;
}

}  // namespace terevox
