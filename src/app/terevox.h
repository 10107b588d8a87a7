// The full-screen program: start-up, the main screen and its key loop, the
// file windows, the option panels and the conversion run started from them.
// All of it works on one ProgramState and one Screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/name_field.h"
#include "app/name_help.h"
#include "engine/state.h"
#include "pixels/prepare.h"
#include "preview/source.h"
#include "preview/view.h"
#include "screen/screen.h"

namespace terevox {

class Terevox {
 public:
  explicit Terevox(Screen& screen) : scr(screen) {}

  ProgramState st;
  Screen& scr;

  // Start-up and the main screen.
  int main();  // start-up, then MainControl; never returns normally
  void StartScreen();
  [[noreturn]] void MainControl();
  void Ende();  // ends the process through the platform

  // Conversion run.
  void StartConverting();
  // A refusal of settings that do not go together, shown; false when none.
  bool SettingsRefused(const ListingOptions& options, bool is_picture, std::string_view pixels);
  // The input decoded for a run or the preview, remapped as the options
  // say: the failure shown when it has one (false).
  bool PreparedInput(const std::string& path, pixels::PreparedPicture& prepared);
  void ShowStatus(int8_t ART);
  void ShowOutputFileSize();
  // A line in the status bar over the key help (why a file is listed as
  // bytes, why a run was refused, that it was cancelled) until the next
  // action of the main screen; "" brings the key help back.
  void ShowNote(const std::string& text);
  bool NoteShown = false;
  // The input is a picture whose width MaxSize is: the panel keeps it.
  bool InputIsPicture = false;

  // File windows: their name fields, and the names taken in this run and
  // earlier ones (read at start-up).
  void OpenInputfileWin();
  void OpenOutputfileWin();
  bool GetInputFile();
  bool GetOutputFile();
  NameField InputName, OutputName;
  NameHistory Names;
  // The recipe window (Alt+S): the settings saved as a recipe, which
  // `terevox @FILE` reads back.
  void OpenRecipefileWin();
  bool GetRecipeFile();
  NameField RecipeName;
  char GetRecipeFileMEM[100] = {};
  int16_t RecipeFileLeft = 11;
  int16_t RecipeFileArrayPos = 0;

  // The palette file window of the extra options' remap line: the name
  // taken, once the file reads as a palette (by `format` for a raw one);
  // none for Esc.
  std::optional<std::string> ChooseRemapFile(pixels::RawPalette format);
  bool GetRemapFile();
  NameField RemapName;
  char GetRemapFileMEM[100] = {};
  int16_t RemapFileLeft = 11;
  int16_t RemapFileArrayPos = 0;
  pixels::RawPalette RemapFormatAsked = pixels::RawPalette::kGuess;
  std::string RemapTaken;

  // The settings to start with instead of the defaults (a recipe's).
  std::optional<ListingOptions> StartOptions;

  // Option panels.
  void ModeShow(int8_t Mode);
  void ModeControl();
  void TypeShow(int8_t Type);
  void TypeControl();
  void RemarkShow(int8_t HighLightRemark);
  void RemarksControl();
  void SettingShow(int8_t Setting);
  void SetSettings(int8_t ART, int16_t HowMuch);
  void SettingControl();
  void GetLabelName();

  // The extra-options window (Alt+X) and the help window (F1).
  void ExtraOptionsControl();
  void HelpWindow();

  // The preview of the block grid over the input (F5, page 3).
  void PreviewShow();
  void PreviewControl();
  preview::View PreviewView;      // zoom, scroll and block cursor, kept between visits
  preview::Source PreviewSource;  // the input while the preview is shown
  pixels::PreparedPicture PreviewPicture;  // a remapped picture PreviewSource shows
};

// The main screen image, built from its element and text tables.
const uint8_t* BACKGROUND();

}  // namespace terevox
