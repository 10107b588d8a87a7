// The two file windows: a one-line editor on page 1 in which the user types
// the input or the output file's name, a test open on Enter, and the name and
// size fields of the main screen.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/line_editor.h"
#include "app/terevox.h"
#include "base/paths.h"
#include "app/panel_lines.h"
#include "engine/files.h"
#include "pixels/prepare.h"
#include "screen/widget.h"

namespace terevox {
namespace {

constexpr int kWindowPage = 1;
constexpr int kMainPage = 0;
constexpr int kTypedBack = 7;
constexpr int kTypedFore = 11;
// The name field: row 11 from column 11 to 69, the column after the 58th
// character; the sunken box around it, and the window around both.
constexpr EditField kNameField = {{11, 11, 69, 11}, kWindowPage, kTypedBack, kTypedFore};
constexpr Rect kFieldBox = {10, 10, 69, 12};
constexpr Rect kFieldFrame = {8, 9, 71, 13};
constexpr Rect kWindowFrame = {6, 5, 73, 16};

// What tells the two windows apart.
struct WindowKind {
  const char* title;
  const char* error_text;
  int name_row;  // on the main screen; the size is on the row below
  bool output;
};

constexpr WindowKind kInputWindow = {"  >>> inputfile                                                   ",
                                     "ERROR: can't open file.", 5, false};
constexpr WindowKind kOutputWindow = {"  >>> outputfile                                                  ",
                                      "ERROR: can't create file.", 9, true};

// The line editor state of one window, over the program state's variables.
struct Editor {
  char (&buffer)[100];
  int16_t& left;
  int16_t& pos;
};

void CursorForTyping(Screen& scr) { scr.CursorArt(14, 15, 0); }
void CursorHidden(Screen& scr) { scr.CursorArt(-1, -1, 0); }

void DrawWindow(Screen& scr, const WindowKind& kind) {
  scr.CopyPage(kWindowPage, kMainPage, kPageBytes);
  const Rect& w = kWindowFrame;
  scr.DrawWin3D_UP(w.left, w.top, w.right, w.bottom, DoubleBar, 1, kWindowPage);
  scr.PutString(w.left + 1, w.top + 1, kind.title, 1, 15, kWindowPage);
  scr.PutC(w.left + 1, w.top + 2, 0xC4, 7, 8, w.width() - 2, kWindowPage);
  scr.DrawWin3D_UP(kFieldFrame.left, kFieldFrame.top, kFieldFrame.right, kFieldFrame.bottom, SingleBar, 0,
                   kWindowPage);
  scr.DrawWin3D_DOWN(kFieldBox.left, kFieldBox.top, kFieldBox.right, kFieldBox.bottom, SingleBar, kWindowPage);
}

// The test open on Enter: the input must be data that a run can read to its
// end; the output must take a listing whole and not be the accepted input.
FileResult TestOpen(const WindowKind& kind, const std::string& path, const ProgramState& st) {
  if (kind.output) return AcceptOutput(path, st.TESTDUMMY == 1 ? SystemPath(st.Inputfile) : std::string());
  OpenedInput in;
  return OpenInput(path, InputRule::kFileOrDevice, in);
}

// A file window over the main screen: Esc closes it unchanged, every other
// key goes to its line editor (`step`), which closes it on an accepted name.
class FileWindow : public Widget {
 public:
  FileWindow(Terevox& t, const WindowKind& kind, bool (Terevox::*step)())
      : Widget(kWindowFrame), t_(t), kind_(kind), step_(step) {}
  void Draw(Screen& scr) override { DrawWindow(scr, kind_); }
  Reply Handle(Screen& scr, const Event& event) override {
    if (!event.IsKey()) return Reply::kIgnored;
    if (event.key == KEY_ESC) {
      CursorHidden(scr);
      scr.SetActivePage(kMainPage);
      return Reply::kClose;
    }
    return (t_.*step_)() ? Reply::kClose : Reply::kHandled;
  }

 private:
  Terevox& t_;
  const WindowKind& kind_;
  bool (Terevox::*step_)();
};

void OpenWindow(Terevox& t, const WindowKind& kind, Editor ed, bool (Terevox::*step)()) {
  Screen& scr = t.scr;
  const Rect& field = kNameField.area;
  ed.left = static_cast<int16_t>(field.left);
  ed.pos = 0;
  std::memset(ed.buffer, 0, sizeof ed.buffer);
  FileWindow window(t, kind, step);
  window.Draw(scr);
  scr.CursorPos(field.left, field.top, kWindowPage);
  scr.SetActivePage(kWindowPage);
  CursorForTyping(scr);
  RunModal(scr, window);
}

// Takes the accepted name into `target` and writes its name, extension and
// size (of `path`, the name as opened) into the file box: bytes for a raw
// file, "320x200 PCX" for a picture, whose width becomes MaxSize.
void Accept(Terevox& t, const WindowKind& kind, Editor ed, const std::string& path, char (&target)[140],
            char (&length_text)[30], const pixels::PreparedPicture& prepared) {
  Screen& scr = t.scr;
  ProgramState& st = t.st;
  if (!kind.output) st.TESTDUMMY = 1;
  std::memset(target, 0, sizeof target);
  std::memcpy(target, ed.buffer, std::min(std::strlen(ed.buffer), sizeof target - 1));
  std::memset(ed.buffer, 0, sizeof ed.buffer);
  CursorHidden(scr);

  SplitPath(target, st.file, st.ext, st.flags);
  scr.PutC(15, kind.name_row, ' ', 7, 7, 15, kMainPage);
  if (st.flags & SPLIT_FILENAME) scr.PutString(15, kind.name_row, st.file, 7, 12, kMainPage);
  if (st.flags & SPLIT_EXTENSION) scr.PutString(23, kind.name_row, st.ext, 7, 12, kMainPage);

  // A file whose length cannot be taken (gone since the test open) shows no
  // size.
  int64_t length = 0;
  length_text[0] = '\0';
  if (prepared.IsPicture()) {
    const picture::Picture& p = prepared.picture;
    std::snprintf(length_text, sizeof length_text, "%ux%u %s", p.width, p.height, picture::FormatName(p.format));
    if (pixels::TakeMaxSize(prepared, st.options.OptionsSettings)) DrawSettingValue(scr, st, SETTING_MAXSIZE);
  } else if (FileLength(path, length).ok()) {
    std::snprintf(length_text, sizeof length_text, "%" PRId64 " byte", length);
  }
  scr.PutC(15, kind.name_row + 1, ' ', 7, 7, 19, kMainPage);
  scr.PutString(15, kind.name_row + 1, length_text, 7, 12, kMainPage);
  scr.SetActivePage(kMainPage);
}

// The key just read in a window's line editor; true when the name was
// accepted.
bool EditStep(Terevox& t, const WindowKind& kind, Editor ed, char (&target)[140], char (&length_text)[30]) {
  Screen& scr = t.scr;
  const Event key = Event::Key(scr.KeyWordSize);
  if (EditFieldKey(scr, kNameField, key, ed.buffer, ed.left, ed.pos)) return false;
  if (!key.IsKey(KEY_ENTER)) return false;

  const std::string path = SystemPath(ed.buffer);
  const FileResult opened = TestOpen(kind, path, t.st);
  if (!opened.ok()) {
    scr.DrawMsgBox(kind.error_text, MSGBOX_ERROR, opened.error_number);
    CursorForTyping(scr);
    return false;
  }
  // An input is looked at once more: a broken picture is refused here.
  pixels::PreparedPicture prepared;
  if (!kind.output) {
    prepared = pixels::PreparePicture(path, {.max_size = kOptionMax});
    const bool unreadable = prepared.status == pixels::PreparedPicture::kUnreadable;
    if (unreadable || prepared.status == pixels::PreparedPicture::kBad) {
      scr.DrawMsgBox(unreadable ? kind.error_text : "ERROR: bad picture.", MSGBOX_ERROR,
                     unreadable ? prepared.error_number : EBADMSG);
      CursorForTyping(scr);
      return false;
    }
  }
  Accept(t, kind, ed, path, target, length_text, prepared);
  return true;
}

}  // namespace

void Terevox::OpenInputfileWin() {
  OpenWindow(*this, kInputWindow, {st.GetInPutFileMEM, st.InPutFileLeft, st.InPutFileArrayPos},
             &Terevox::GetInputFile);
}

void Terevox::OpenOutputfileWin() {
  OpenWindow(*this, kOutputWindow, {st.GetOutPutFileMEM, st.OutPutFileLeft, st.OutPutFileArrayPos},
             &Terevox::GetOutputFile);
}

bool Terevox::GetInputFile() {
  return EditStep(*this, kInputWindow, {st.GetInPutFileMEM, st.InPutFileLeft, st.InPutFileArrayPos},
                  st.Inputfile, st.InputfileLength);
}

bool Terevox::GetOutputFile() {
  return EditStep(*this, kOutputWindow, {st.GetOutPutFileMEM, st.OutPutFileLeft, st.OutPutFileArrayPos},
                  st.Outputfile, st.OutputfileLength);
}

}  // namespace terevox
