// The two file windows: a one-line editor on page 1 in which the user types
// the input or the output file's name, a test open on Enter, and the name and
// size fields of the main screen.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/line_editor.h"
#include "app/terevox.h"
#include "engine/listing.h"
#include "engine/paths.h"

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

// Identity of a file, to refuse the accepted input as the output.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The input test open: the file must exist, be readable and be data that a
// run can read to its end (a regular file or a block device). Opened without
// blocking, so a FIFO or a terminal never stops the program. Returns 0 or the
// error number.
int TestOpenInput(const std::string& path) {
  OpenedInput in;
  const RunResult r = OpenListingInput(path, in);
  if (!r.ok()) return r.error_number;
  close(in.fd);
  return 0;
}

// The output test open, with the semantics of mode "w+" (read and write,
// created, cut to length 0), but checked before anything is cut: never the
// accepted input file, never something a listing cannot be written into
// whole (a directory, FIFO, socket or terminal).
int TestOpenOutput(const std::string& path, const ProgramState& st) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  struct stat info;
  int error = 0;
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || isatty(fd)) {
    error = NotDataError(info.st_mode);
  } else {
    struct stat input;
    if (st.TESTDUMMY == 1 && stat(SystemPath(st.Inputfile).c_str(), &input) == 0 && SameFile(info, input))
      error = EBUSY;  // the input file is in use
    else if (S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0)
      error = errno;
  }
  close(fd);
  return error;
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
// size (of `path`, the name as opened) into the file box.
void Accept(Terevox& t, const WindowKind& kind, Editor ed, const std::string& path, char (&target)[140],
            char (&length_text)[30]) {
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

  std::snprintf(length_text, sizeof length_text, "%" PRId64 " byte", FileLength(path, kind.output));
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
  const int error = kind.output ? TestOpenOutput(path, t.st) : TestOpenInput(path);
  if (error != 0) {
    scr.platform().RecordError(error);
    scr.DrawMsgBox(kind.error_text, MSGBOX_ERROR);
    CursorForTyping(scr);
    return false;
  }
  Accept(t, kind, ed, path, target, length_text);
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
