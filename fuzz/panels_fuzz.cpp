// The main key loop, the two file windows, the option panels and the label
// field driven by arbitrary key words. After every key the state that the
// editors and panels promise holds: edit column = first column + index, the
// edit buffer holds nothing after the index, the label is at most 20
// characters, each panel's choice is one of its codes and every block option
// stays within 0-9999.
//
// Input: a stream of key codes. A byte below 20h picks one of the keys the
// program tests (and their near misses), FFh takes the next two bytes as a
// raw key word, FEh the next two as a mouse event (column, then row and what
// the mouse did), any other byte is that character typed with a letter's
// scan code. Conversion runs (F2) are left out: they are fuzzed on their own, and
// block options near 9999 would make them write gigabytes.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/terevox.h"
#include "platform/headless.h"

namespace {

using namespace terevox;

constexpr uint16_t kKeys[] = {
    KEY_F3,        KEY_F4,           KEY_F10,           KEY_ALT_M,     KEY_ALT_T, KEY_ALT_R, KEY_ALT_O,
    KEY_ALT_L,     KEY_UP,           KEY_DOWN,          KEY_ENTER,     KEY_SPACE, KEY_PAD_PLUS,
    KEY_PAD_MINUS, KEY_ALT_PAD_PLUS, KEY_ALT_PAD_MINUS, KEY_BACKSPACE, KEY_ESC,   0x256B /* k */,
    0xE00D /* keypad Enter */, 0x4800 /* keypad Up */, 0x5000 /* keypad Down */, 0x0D2B /* + */,
    0x0C2D /* - */, 0x0F09 /* Tab */, 0x1C0A /* Ctrl+Enter */, 0x3B00 /* F1 */, 0x2500 /* Alt+K */,
    0x1E61 /* a */, 0x342E /* . */, 0x53E0 /* grey Del */, 0x0000,
};
static_assert(sizeof kKeys / sizeof kKeys[0] == 32);

// Key words that must not reach the program: F2 (see above), and the path
// separator, so that every name the file windows open or create stays in
// the private working directory.
uint16_t Tame(uint16_t key) {
  if (key == KEY_F2) return 0;
  if ((key & 0xFF) == '/') return static_cast<uint16_t>((key & 0xFF00) | '_');
  return key;
}

std::string g_workdir;

// The output window creates the files it is given; start each input with an
// empty directory.
void EmptyWorkdir() {
  DIR* dir = opendir(".");
  if (dir == nullptr) return;
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    unlink(e->d_name);
  }
  closedir(dir);
}

[[noreturn]] void Fail(const char* what, const ProgramState& st) {
  std::fprintf(stderr,
               "invariant broken: %s\n  InPutFileLeft %d InPutFileArrayPos %d OutPutFileLeft %d OutPutFileArrayPos %d\n"
               "  OutPutLeft %d ArrayPosition %d label length %zu\n",
               what, st.InPutFileLeft, st.InPutFileArrayPos, st.OutPutFileLeft, st.OutPutFileArrayPos, st.OutPutLeft,
               st.ArrayPosition, st.options.ASM_LabelName.size());
  abort();
}

// The field shows at most its 58 cells, ended by 0 and 0 after; the cursor
// (which Left, Home and a click move back into the text) stands in them or
// just after the last one.
void CheckEditor(const ProgramState& st, const char* name, const char (&buffer)[100], int16_t left, int16_t pos) {
  const size_t shown = strnlen(buffer, sizeof buffer);
  if (shown > 58 || pos < 0 || static_cast<size_t>(pos) > shown) Fail(name, st);
  if (left != 11 + pos) Fail(name, st);
  for (size_t i = shown; i < sizeof buffer; ++i)
    if (buffer[i] != 0) Fail(name, st);
}

void CheckInvariants(const Terevox& t) {
  const ProgramState& st = t.st;
  CheckEditor(st, "input window editor", st.GetInPutFileMEM, st.InPutFileLeft, st.InPutFileArrayPos);
  CheckEditor(st, "output window editor", st.GetOutPutFileMEM, st.OutPutFileLeft, st.OutPutFileArrayPos);
  CheckEditor(st, "remap window editor", t.GetRemapFileMEM, t.RemapFileLeft, t.RemapFileArrayPos);

  if (st.ArrayPosition < 0 || st.ArrayPosition > 20) Fail("label index", st);
  if (st.OutPutLeft != 13 + st.ArrayPosition) Fail("label column", st);
  if (st.options.ASM_LabelName.size() > static_cast<size_t>(st.ArrayPosition)) Fail("label bytes after the index", st);
  if (st.options.ASM_LabelName.size() > 20) Fail("label length", st);

  const OptionsSettingsRecord& o = st.options.OptionsSettings;
  for (int16_t v : {o.BlockSize_X, o.BlockSize_Y, o.BlockSpace, o.BlockNumber_X, o.BlockNumber_Y, o.MaxSize})
    if (v < 0 || v > kOptionMax) Fail("block option out of 0-9999", st);
  if (st.ConvertingSetting < SETTING_BLOCKSIZE_X || st.ConvertingSetting > SETTING_MAXSIZE)
    Fail("chosen block option", st);
  if (st.ConvertingRemark < REMARK_BLKINFO || st.ConvertingRemark > REMARK_LABEL) Fail("chosen remark", st);
  if (st.options.ConvertingMode != MODE_WHOLEFILE && st.options.ConvertingMode != MODE_BLOCK) Fail("mode", st);
  if (st.options.ConvertingType < TYPE_BYTE || st.options.ConvertingType > TYPE_DWORD) Fail("type", st);
  for (int8_t r : {st.options.R_BlkInfo, st.options.R_FileSize, st.options.R_Date, st.options.R_FileName, st.options.R_LabelName})
    if (r != 0 && r != 1) Fail("remark switch", st);
  // Page 3 is the preview's (F5).
  if (t.scr.GetActivePage() < 0 || t.scr.GetActivePage() >= kPageCount) Fail("visible page", st);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A private working directory for the files the windows create.
  char dir[] = "/tmp/terevox-fuzz-panels-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    std::perror("terevox panels fuzz: working directory");
    abort();
  }
  g_workdir = dir;
  std::atexit([] {
    if (chdir(g_workdir.c_str()) == 0) EmptyWorkdir();
    if (chdir("/") == 0) rmdir(g_workdir.c_str());
  });
  return 0;
}

// A mouse event anywhere on the screen, or just beyond it: row and action
// from one byte.
Event MouseEvent(uint8_t column, uint8_t row_and_action) {
  using A = Event::Action;
  using B = Event::Button;
  constexpr struct {
    B button;
    A action;
  } kDone[] = {{B::kLeft, A::kPress}, {B::kLeft, A::kRelease}, {B::kLeft, A::kDrag}, {B::kWheelDown, A::kWheel}};
  const auto& done = kDone[row_and_action / 52 % 4];
  return Event::Mouse(done.button, done.action, column % 82, row_and_action % 52);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessPlatform platform;
  for (size_t i = 0; i < size; ++i) {
    uint16_t key;
    if (data[i] == 0xFE && i + 2 < size) {
      platform.Press(MouseEvent(data[i + 1], data[i + 2]));
      i += 2;
      continue;
    }
    if (data[i] < 0x20) {
      key = kKeys[data[i]];
    } else if (data[i] == 0xFF && i + 2 < size) {
      key = static_cast<uint16_t>(data[i + 1] << 8 | data[i + 2]);
      i += 2;
    } else {
      key = static_cast<uint16_t>(0x1E00 | data[i]);
    }
    platform.Press(Tame(key));
  }

  Screen scr(platform);
  Terevox t(scr);
  platform.before_key = [&](uint16_t) { CheckInvariants(t); };
  try {
    t.main();
  } catch (const KeysExhausted&) {
  } catch (const ProgramExit& e) {
    if (e.status != 0) abort();  // only F10 ends the program, with status 0
  }
  CheckInvariants(t);
  EmptyWorkdir();
  return 0;
}
