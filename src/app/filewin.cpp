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

namespace terevox {
namespace {

constexpr int kWindowPage = 1;
constexpr int kMainPage = 0;
constexpr int kFieldTop = 11;
constexpr int kFieldLeft = 11;
constexpr int kFieldEnd = 69;  // the column after the 58th character
constexpr int kTypedBack = 7;
constexpr int kTypedFore = 11;
constexpr EditField kNameField = {kFieldLeft, kFieldEnd, kFieldTop, kWindowPage, kTypedBack, kTypedFore};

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
  scr.DrawWin3D_UP(6, 5, 73, 16, DoubleBar, 1, kWindowPage);
  scr.PutString(7, 6, kind.title, 1, 15, kWindowPage);
  scr.PutC(7, 7, 0xC4, 7, 8, 66, kWindowPage);
  scr.DrawWin3D_UP(8, 9, 71, 13, SingleBar, 0, kWindowPage);
  scr.DrawWin3D_DOWN(10, 10, 69, 12, SingleBar, kWindowPage);
}

// The test open on Enter: the input must be data that a run can read to its
// end; the output must take a listing whole and not be the accepted input.
FileResult TestOpen(const WindowKind& kind, const std::string& path, const ProgramState& st) {
  if (kind.output) return AcceptOutput(path, st.TESTDUMMY == 1 ? SystemPath(st.Inputfile) : std::string());
  OpenedInput in;
  return OpenInput(path, InputRule::kFileOrDevice, in);
}

void OpenWindow(Terevox& t, const WindowKind& kind, Editor ed, bool (Terevox::*step)()) {
  Screen& scr = t.scr;
  ed.left = kFieldLeft;
  ed.pos = 0;
  std::memset(ed.buffer, 0, sizeof ed.buffer);
  DrawWindow(scr, kind);
  scr.CursorPos(kFieldLeft, kFieldTop, kWindowPage);
  scr.SetActivePage(kWindowPage);
  CursorForTyping(scr);
  for (;;) {
    scr.ReadKey();
    if (scr.KeyWordSize == KEY_ESC) {
      CursorHidden(scr);
      scr.SetActivePage(kMainPage);
      return;
    }
    if ((t.*step)()) return;
  }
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

// One key of a window's line editor; true when the name was accepted.
bool EditStep(Terevox& t, const WindowKind& kind, Editor ed, char (&target)[140], char (&length_text)[30]) {
  Screen& scr = t.scr;
  if (EditFieldKey(scr, kNameField, ed.buffer, ed.left, ed.pos)) return false;
  if (scr.KeyWordSize != KEY_ENTER) return false;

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
