// The two file windows: a one-line editor on page 1 in which the user types
// the input or the output file's name, a test open on Enter, and the name and
// size fields of the main screen. Tab completes the name against its
// directory (twice: a list of the matches), Up and Down recall the names
// taken before.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/name_field.h"
#include "app/name_help.h"
#include "app/name_list.h"
#include "app/terevox.h"
#include "base/paths.h"
#include "app/panel_lines.h"
#include "engine/files.h"
#include "engine/recipe.h"
#include "engine/text_file.h"
#include "pixels/palette_files.h"
#include "pixels/prepare.h"
#include "screen/widget.h"

namespace terevox {
namespace {

constexpr int kWindowPage = 1;
constexpr int kMainPage = 0;
constexpr int kTypedBack = 7;
constexpr int kTypedFore = 11;
// The name field (kFileNameField); the sunken box around it, and the window
// around both.
constexpr EditField kNameField = kFileNameField;
static_assert(kNameField.page == kWindowPage && kNameField.back == kTypedBack && kNameField.fore == kTypedFore);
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
// The recipe is written on Enter; the main screen shows no name of it.
// The remap's palette file, for the extra-options window.
constexpr WindowKind kRemapWindow = {"  >>> palette file to remap to                                    ",
                                     "ERROR: not a palette.", 0, false};
constexpr WindowKind kRecipeWindow = {"  >>> save settings as recipe                                      ",
                                      "ERROR: can't create file.", 0, true};

// The line editor of one window over the program state's copy of it.
struct Editor {
  NameField& field;
  char (&buffer)[100];
  int16_t& left;
  int16_t& pos;
  void Show(Screen& scr) const {
    field.Draw(scr);
    field.Mirror(buffer, left, pos);
  }
};

Editor InputEditor(Terevox& t) {
  return {t.InputName, t.st.GetInPutFileMEM, t.st.InPutFileLeft, t.st.InPutFileArrayPos};
}
Editor OutputEditor(Terevox& t) {
  return {t.OutputName, t.st.GetOutPutFileMEM, t.st.OutPutFileLeft, t.st.OutPutFileArrayPos};
}
Editor RecipeEditor(Terevox& t) { return {t.RecipeName, t.GetRecipeFileMEM, t.RecipeFileLeft, t.RecipeFileArrayPos}; }
Editor RemapEditor(Terevox& t) { return {t.RemapName, t.GetRemapFileMEM, t.RemapFileLeft, t.RemapFileArrayPos}; }

Editor EditorOf(Terevox& t, const WindowKind& kind) {
  if (&kind == &kRecipeWindow) return RecipeEditor(t);
  if (&kind == &kRemapWindow) return RemapEditor(t);
  return kind.output ? OutputEditor(t) : InputEditor(t);
}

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

// The editing keys beyond typing, Backspace and Enter, grey and on the
// keypad.
enum class Edit : uint8_t { kLeft, kRight, kHome, kEnd, kDelete, kOlder, kNewer, kComplete };
struct EditKey {
  uint16_t key;
  Edit edit;
};
constexpr EditKey kEditKeys[] = {
    {pc::KeyWord(pc::kLeft), Edit::kLeft},   {pc::KeyWord(pc::kPadLeft), Edit::kLeft},
    {pc::KeyWord(pc::kRight), Edit::kRight}, {pc::KeyWord(pc::kPadRight), Edit::kRight},
    {pc::KeyWord(pc::kHome), Edit::kHome},   {pc::KeyWord(pc::kPadHome), Edit::kHome},
    {pc::KeyWord(pc::kEnd), Edit::kEnd},     {pc::KeyWord(pc::kPadEnd), Edit::kEnd},
    {pc::KeyWord(pc::kDel), Edit::kDelete},  {pc::KeyWord(pc::kPadDel), Edit::kDelete},
    {pc::KeyWord(pc::kUp), Edit::kOlder},    {pc::KeyWord(pc::kPadUp), Edit::kOlder},
    {pc::KeyWord(pc::kDown), Edit::kNewer},  {pc::KeyWord(pc::kPadDown), Edit::kNewer},
    {pc::KeyWord(pc::kTab), Edit::kComplete},
};

const EditKey* FindEditKey(uint16_t key) {
  for (const EditKey& k : kEditKeys)
    if (k.key == key) return &k;
  return nullptr;
}

// A file window over the main screen: Esc closes it unchanged; the editing
// keys of the table move in the name, complete it or recall one; every other
// key goes to its line editor (`step`), which closes it on an accepted name.
// A click in the field puts the cursor on the character under it.
class FileWindow : public Widget {
 public:
  FileWindow(Terevox& t, const WindowKind& kind, bool (Terevox::*step)())
      : Widget(kWindowFrame), t_(t), kind_(kind), step_(step), walk_(t.Names) {}
  void Draw(Screen& scr) override { DrawWindow(scr, kind_); }
  Reply Handle(Screen& scr, const Event& event) override {
    const Editor ed = EditorOf(t_, kind_);
    if (event.IsClick()) {
      if (!kNameField.area.Contains(event.column, event.row)) return Reply::kIgnored;
      ed.field.Click(event.column);
      ed.Show(scr);
      return Reply::kHandled;
    }
    if (!event.IsKey()) return Reply::kIgnored;
    if (event.key == KEY_ESC) {
      CursorHidden(scr);
      scr.SetActivePage(kMainPage);
      return Reply::kClose;
    }
    const bool tabbed = tabbed_;
    tabbed_ = false;
    if (const EditKey* k = FindEditKey(event.key)) {
      EditName(scr, ed, k->edit, tabbed);
      ed.Show(scr);
      return Reply::kHandled;
    }
    walk_.Reset();
    return (t_.*step_)() ? Reply::kClose : Reply::kHandled;
  }

 private:
  void EditName(Screen& scr, const Editor& ed, Edit edit, bool tabbed);
  void CompleteName(Screen& scr, const Editor& ed, bool tabbed);

  Terevox& t_;
  const WindowKind& kind_;
  bool (Terevox::*step_)();
  HistoryWalk walk_;
  bool tabbed_ = false;  // the last key was a Tab that left several matches
};

void FileWindow::EditName(Screen& scr, const Editor& ed, Edit edit, bool tabbed) {
  NameField& f = ed.field;
  std::string recalled;
  switch (edit) {
    case Edit::kLeft:
      if (f.cursor() > 0) f.MoveTo(f.cursor() - 1);
      break;
    case Edit::kRight:
      f.MoveTo(f.cursor() + 1);
      break;
    case Edit::kHome:
      f.MoveTo(0);
      break;
    case Edit::kEnd:
      f.MoveTo(f.text().size());
      break;
    case Edit::kDelete:
      f.Delete();
      break;
    case Edit::kOlder:
      if (walk_.Older(f.text(), recalled)) f.Set(recalled);
      break;
    case Edit::kNewer:
      if (walk_.Newer(recalled)) f.Set(recalled);
      break;
    case Edit::kComplete:
      CompleteName(scr, ed, tabbed);
      break;
  }
}

// As a shell completes: the longest part the matches share, a bell when
// several remain; the second Tab in a row shows them to choose from.
void FileWindow::CompleteName(Screen& scr, const Editor& ed, bool tabbed) {
  NameField& f = ed.field;
  const std::string typed = f.text().substr(0, f.cursor());
  const Completion c = Complete(typed, ReadTypedDirectory(typed));
  if (c.kind == Completion::Kind::kNone) {
    scr.platform().Beep();
    return;
  }
  if (c.completed != typed) {
    if (!f.ReplaceHead(c.completed)) scr.platform().Beep();
    if (c.kind == Completion::Kind::kSeveral) scr.platform().Beep();
    tabbed_ = c.kind == Completion::Kind::kSeveral;
    return;
  }
  if (c.kind == Completion::Kind::kOne) return;
  if (!tabbed) {
    scr.platform().Beep();
    tabbed_ = true;
    return;
  }
  std::string chosen;
  if (ChooseName(scr, c.matches, typed.rfind('/') + 1, chosen) && !f.ReplaceHead(chosen)) scr.platform().Beep();
  scr.SetActivePage(kWindowPage);
}

void OpenWindow(Terevox& t, const WindowKind& kind, bool (Terevox::*step)()) {
  Screen& scr = t.scr;
  const Editor ed = EditorOf(t, kind);
  ed.field = NameField(kNameField);
  FileWindow window(t, kind, step);
  window.Draw(scr);
  ed.field.Mirror(ed.buffer, ed.left, ed.pos);
  scr.CursorPos(kNameField.area.left, kNameField.area.top, kWindowPage);
  scr.SetActivePage(kWindowPage);
  CursorForTyping(scr);
  RunModal(scr, window);
}

// Takes the accepted name into `target` and writes its name, extension and
// size (of `path`, the name as opened) into the file box: bytes for a raw
// file, "320x200 PCX" for a picture, whose width becomes MaxSize. A picture
// without indices to list (true colour, damaged) is its bytes, and the
// status bar says why.
void Accept(Terevox& t, const WindowKind& kind, const Editor& ed, const std::string& path,
            char (&target)[PATH_MAX], char (&length_text)[30], const pixels::PreparedPicture& prepared) {
  Screen& scr = t.scr;
  ProgramState& st = t.st;
  if (!kind.output) st.TESTDUMMY = 1;
  const std::string& name = ed.field.text();
  std::memset(target, 0, sizeof target);
  std::memcpy(target, name.data(), std::min(name.size(), sizeof target - 1));
  t.Names.Add(name);
  ed.field = NameField(kNameField);
  ed.field.Mirror(ed.buffer, ed.left, ed.pos);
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
  if (!kind.output) {
    t.InputIsPicture = prepared.IsPicture() && !prepared.TooWide();
    if (prepared.status == pixels::PreparedPicture::kBad) t.ShowNote("bytes: " + prepared.error);
  }
  scr.PutC(15, kind.name_row + 1, ' ', 7, 7, 19, kMainPage);
  scr.PutString(15, kind.name_row + 1, length_text, 7, 12, kMainPage);
  scr.SetActivePage(kMainPage);
}


// The key just read in a window's line editor, typed into it; true for
// Enter. A character that code page 437 lacks, or one past the system's
// path limit, is refused with the bell: the name never holds less than what
// was typed. The grey cursor and editing keys report character code E0h
// with a scan code; they are keys, not the character "α".
bool TypingStep(Terevox& t, const Editor& ed) {
  Screen& scr = t.scr;
  const uint16_t key = scr.KeyWordSize;
  const uint8_t character = static_cast<uint8_t>(key & 0xFF);
  const bool grey_key = character == 0xE0 && (key >> 8) != 0;
  if (key == KEY_NOT_IN_CODE_PAGE) {
    scr.platform().Beep();
    return false;
  }
  if (character >= 32 && !grey_key) {
    const char typed = static_cast<char>(character);
    if (!ed.field.Insert(std::string_view(&typed, 1))) scr.platform().Beep();
    ed.Show(scr);
    return false;
  }
  if (key == KEY_BACKSPACE) {
    ed.field.Backspace();
    ed.Show(scr);
    return false;
  }
  return key == KEY_ENTER;
}

// The key just read in the input or output window; true when the name was
// accepted.
bool EditStep(Terevox& t, const WindowKind& kind, char (&target)[PATH_MAX], char (&length_text)[30]) {
  Screen& scr = t.scr;
  const Editor ed = EditorOf(t, kind);
  if (!TypingStep(t, ed)) return false;
  const std::string path = SystemPath(ed.field.text().c_str());
  const FileResult opened = TestOpen(kind, path, t.st);
  if (!opened.ok()) {
    scr.DrawMsgBox(kind.error_text, MSGBOX_ERROR, opened.error_number);
    CursorForTyping(scr);
    return false;
  }
  // An input is looked at once more: any file it can read is taken, a
  // picture with its indices, anything else as its bytes.
  pixels::PreparedPicture prepared;
  if (!kind.output) {
    // With a remap a true-colour picture is one: a run gives it indices.
    const auto true_colour = t.st.options.Remap.on() ? picture::TrueColour::kKept : picture::TrueColour::kRefused;
    prepared = pixels::PreparePicture(path, {.max_size = kOptionMax, .true_colour = true_colour});
    if (prepared.status == pixels::PreparedPicture::kUnreadable) {
      scr.DrawMsgBox(kind.error_text, MSGBOX_ERROR, prepared.error_number);
      CursorForTyping(scr);
      return false;
    }
  }
  Accept(t, kind, ed, path, target, length_text, prepared);
  return true;
}

}  // namespace

void Terevox::OpenInputfileWin() { OpenWindow(*this, kInputWindow, &Terevox::GetInputFile); }

void Terevox::OpenOutputfileWin() { OpenWindow(*this, kOutputWindow, &Terevox::GetOutputFile); }

void Terevox::OpenRecipefileWin() { OpenWindow(*this, kRecipeWindow, &Terevox::GetRecipeFile); }

// Enter writes the settings through the same table as --save-recipe.
bool Terevox::GetRecipeFile() {
  const Editor ed = RecipeEditor(*this);
  if (!TypingStep(*this, ed)) return false;
  OptionValues settings = OptionValues::Defaults();
  settings.options = st.options;
  const FileResult written = WriteTextFile(SystemPath(ed.field.text().c_str()), RecipeText(settings));
  if (!written.ok()) {
    scr.DrawMsgBox(kRecipeWindow.error_text, MSGBOX_ERROR, written.error_number);
    CursorForTyping(scr);
    return false;
  }
  Names.Add(ed.field.text());
  ed.field = NameField(kNameField);
  ed.field.Mirror(ed.buffer, ed.left, ed.pos);
  CursorHidden(scr);
  scr.SetActivePage(kMainPage);
  return true;
}

std::optional<std::string> Terevox::ChooseRemapFile(pixels::RawPalette format) {
  RemapFormatAsked = format;
  RemapTaken.clear();
  OpenWindow(*this, kRemapWindow, &Terevox::GetRemapFile);
  if (RemapTaken.empty()) return std::nullopt;
  return RemapTaken;
}

// Enter takes a file that reads as a palette; the status bar says why
// another is not one, as a run would.
bool Terevox::GetRemapFile() {
  const Editor ed = RemapEditor(*this);
  if (!TypingStep(*this, ed)) return false;
  const std::string& name = ed.field.text();
  const pixels::PaletteFile palette = pixels::LoadPalette(SystemPath(name.c_str()), RemapFormatAsked);
  if (!palette.ok()) {
    ShowNote("--remap: '" + name + "': " + palette.error);
    scr.DrawMsgBox(kRemapWindow.error_text, MSGBOX_ERROR, EBADMSG);
    CursorForTyping(scr);
    return false;
  }
  RemapTaken = name;
  Names.Add(name);
  ed.field = NameField(kNameField);
  ed.field.Mirror(ed.buffer, ed.left, ed.pos);
  CursorHidden(scr);
  return true;
}

bool Terevox::GetInputFile() { return EditStep(*this, kInputWindow, st.Inputfile, st.InputfileLength); }

bool Terevox::GetOutputFile() { return EditStep(*this, kOutputWindow, st.Outputfile, st.OutputfileLength); }

}  // namespace terevox
