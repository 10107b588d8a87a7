// Start-up, the main screen, the main key loop and quitting.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/background.h"
#include "app/panel_lines.h"
#include "app/terevox.h"
#include "base/cp437.h"
#include "base/paths.h"

namespace terevox {
namespace {

constexpr int kMainPage = 0;

// The main key loop's table, compared from the top with the whole key word;
// each key's places on the main screen that a click acts on as the key (none
// for the keys the screen does not show): its entry in the key bar, or the
// box it opens.
struct MainKey {
  uint16_t key;
  Rect area;
  void (*action)(Terevox&);
  Rect also = {};
};
// Not constexpr: g++ cannot evaluate string_view::find as a constant under
// -fsanitize=undefined, whose null check it then meets (constant
// initialisation still applies where it can).
const MainKey kMainKeys[] = {
    {KEY_F2, KeyHelpArea("[F2]-Start"),
     [](Terevox& t) {
       // No run before an input file has been accepted; the key is dropped.
       if (t.st.TESTDUMMY == 1) t.StartConverting();
     }},
    {KEY_F4, KeyHelpArea("[F4]-OutputFile"), [](Terevox& t) { t.OpenOutputfileWin(); }, kOutputFieldBox},
    {KEY_F3, KeyHelpArea("[F3]-InputFile"), [](Terevox& t) { t.OpenInputfileWin(); }, kInputFieldBox},
    {KEY_F10, KeyHelpArea("[F10]-Quit"), [](Terevox& t) { t.Ende(); }},
    {KEY_ALT_M, kModeBox, [](Terevox& t) { t.ModeControl(); }},
    {KEY_ALT_T, kTypeBox, [](Terevox& t) { t.TypeControl(); }},
    {KEY_ALT_R, kRemarksBox, [](Terevox& t) { t.RemarksControl(); }},
    {KEY_ALT_L, kLabelBox, [](Terevox& t) { t.GetLabelName(); }},
    {KEY_ALT_O, kOptionsBox, [](Terevox& t) { t.SettingControl(); }},
    {KEY_ALT_X, {}, [](Terevox& t) { t.ExtraOptionsControl(); }},
    {KEY_F1, {}, [](Terevox& t) { t.HelpWindow(); }},
    {KEY_F5, {}, [](Terevox& t) { t.PreviewControl(); }},
    {KEY_ALT_S, {}, [](Terevox& t) { t.OpenRecipefileWin(); }},
};

// One entry of the main screen: its key, or a click on it, starts its
// action. The image of page 0 draws it.
class MainEntry : public Widget {
 public:
  MainEntry(Terevox& t, const MainKey& entry, const Rect& area) : Widget(area), t_(t), entry_(entry) {}
  void Draw(Screen&) override {}
  Reply Handle(Screen&, const Event& event) override {
    if (!event.IsKey(entry_.key) && !event.IsClick()) return Reply::kIgnored;
    if (t_.NoteShown) t_.ShowNote("");  // the key help is back for the next action
    entry_.action(t_);
    return Reply::kHandled;
  }

 private:
  Terevox& t_;
  const MainKey& entry_;
};

}  // namespace

int Terevox::main() {
  st.SetDefaultOptions();
  Names.Load(NameHistory::DefaultPath());
  if (StartOptions) st.options = *StartOptions;
  scr.Font8x8();
  scr.ClearPage(1, 0, 0);
  scr.SetActivePage(1);  // a blank page while page 0 is composed
  StartScreen();
  MainControl();
}

void Terevox::StartScreen() {
  scr.CursorArt(-1, -1, 0);
  scr.FillDaScreen(BACKGROUND(), kPageBytes, kMainPage);

  std::snprintf(st.WinHeader, sizeof st.WinHeader, "Terevox, version %s", kVersionText);
  scr.PutString(2, 1, st.WinHeader, 1, 12, kMainPage);

  DrawDefaultMarks(scr);
  if (StartOptions) DrawStartChoices(scr, st.options);

  for (int8_t setting = SETTING_BLOCKSIZE_X; setting <= SETTING_MAXSIZE; ++setting)
    DrawSettingValue(scr, st, setting);
  DrawRemarkLines(scr, st, 0);  // all black: no panel has the focus

  ShowStatus(STATUS_READY);
  scr.SetActivePage(kMainPage);
}

void Terevox::MainControl() {
  std::vector<std::unique_ptr<MainEntry>> entries;
  std::vector<Widget*> widgets;
  for (const MainKey& entry : kMainKeys) {
    entries.push_back(std::make_unique<MainEntry>(*this, entry, entry.area));
    widgets.push_back(entries.back().get());
  }
  // The second places: a click only (their entries ignore every key, so
  // that each key still acts once).
  for (const MainKey& entry : kMainKeys) {
    if (entry.also.empty()) continue;
    entries.push_back(std::make_unique<MainEntry>(*this, entry, entry.also));
    widgets.push_back(entries.back().get());
  }
  // No entry closes the main screen: F10 ends the program.
  for (;;) RunModal(scr, widgets);
}

void Terevox::Ende() {
  scr.SetVideoMode(3);
  SplitPath(st.Outputfile, st.file, st.ext, st.flags);
  // The name was typed in code page 437; the console shows the locale's
  // encoding, as file names do.
  std::string line;
  if (st.flags & SPLIT_FILENAME) line += "output: " + Cp437ToUtf8(st.file);
  if (st.flags & SPLIT_EXTENSION) line += Cp437ToUtf8(st.ext) + "\n";
  if (!line.empty()) scr.platform().WriteConsole(line);
  scr.platform().Exit(0);
}

}  // namespace terevox
