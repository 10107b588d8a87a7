// The text screen toolkit: cell writers, frames, shadows, buttons, the message
// box, pages, cursor and keyboard, over the video model and a Platform.
#pragma once

#include <cstdint>
#include <string>

#include "screen/keywords.h"
#include "screen/platform.h"
#include "screen/video.h"

namespace terevox {

// Frame styles for the winstile argument.
enum : int8_t { SingleBar = 1, DoubleBar = 2 };
// Message box kinds.
enum : int8_t { MSGBOX_ERROR = 15, MSGBOX_INFO = 16 };

// The extended error record that the message box shows.
struct DOSERROR {
  int16_t de_exterror = 0;
  int8_t de_class = 0;
  int8_t de_action = 0;
  int8_t de_locus = 0;
};
// The one table from errno to the extended error code, class, action, locus.
DOSERROR DosErrorFromErrno(int error_number);

// Key words the program tests, from the keyboard's table.
enum : uint16_t {
  KEY_F1 = pc::KeyWord(pc::kF1),
  KEY_F2 = pc::KeyWord(pc::kF2),
  KEY_F3 = pc::KeyWord(pc::kF3),
  KEY_F4 = pc::KeyWord(pc::kF4),
  KEY_F5 = pc::KeyWord(pc::kF5),
  KEY_F10 = pc::KeyWord(pc::kF10),
  KEY_ALT_M = pc::KeyWord('m', pc::kAlt),
  KEY_ALT_T = pc::KeyWord('t', pc::kAlt),
  KEY_ALT_R = pc::KeyWord('r', pc::kAlt),
  KEY_ALT_O = pc::KeyWord('o', pc::kAlt),
  KEY_ALT_L = pc::KeyWord('l', pc::kAlt),
  KEY_ALT_X = pc::KeyWord('x', pc::kAlt),
  KEY_ALT_S = pc::KeyWord('s', pc::kAlt),
  KEY_UP = pc::KeyWord(pc::kUp),
  KEY_DOWN = pc::KeyWord(pc::kDown),
  KEY_LEFT = pc::KeyWord(pc::kLeft),
  KEY_RIGHT = pc::KeyWord(pc::kRight),
  KEY_ENTER = pc::KeyWord(pc::kEnter),
  KEY_SPACE = pc::KeyWord(' '),
  KEY_PAD_PLUS = pc::KeyWord(pc::kPadPlus),
  KEY_PAD_MINUS = pc::KeyWord(pc::kPadMinus),
  KEY_ALT_PAD_PLUS = pc::KeyWord(pc::kPadPlus, pc::kAlt),
  KEY_ALT_PAD_MINUS = pc::KeyWord(pc::kPadMinus, pc::kAlt),
  KEY_BACKSPACE = pc::KeyWord(pc::kBackspace),
  KEY_ESC = pc::KeyWord(pc::kEsc),
  KEY_NOT_IN_CODE_PAGE = pc::kNotInCodePage,
  SCAN_K = pc::ScanCode('k'),
};

// The bytes that Font8x8 writes when the 80 x 50 screen cannot be shown.
extern const char kNo8x8Message[];
extern const size_t kNo8x8MessageLength;
inline constexpr int kNo8x8ExitStatus = 36;

class Screen {
 public:
  explicit Screen(Platform& platform) : platform_(platform) {}

  Platform& platform() { return platform_; }
  Video& video() { return video_; }
  const Video& video() const { return video_; }

  // The last key read; all three are 0 after a mouse event.
  uint16_t KeyWordSize = 0;
  uint8_t KeyHighByte = 0;
  uint8_t KeyLowByte = 0;

  // Cells.
  void PutC(int left, int top, uint8_t Character, int Back, int Fore, int HowMany, int Page);
  void PutString(int left, int top, const char* StringX, int Back, int Fore, int Page);
  // A cell of page 3 in 24-bit colours; its attribute becomes the nearest
  // text colours. Any other write to a page 3 cell drops its colours.
  void PutRgb(int left, int top, uint8_t Character, Rgb fore, Rgb back);

  // Frames, shadows, buttons.
  void Shadow(int left, int top, int right, int bottom, int Page);
  void DrawWin3D_UP(int left, int top, int right, int bottom, int winstile, int da_shadow, int Page);
  void DrawWin3D_DOWN(int left, int top, int right, int bottom, int winstile, int Page);
  void DrawWin3D_BOTH(int left, int top, int right, int bottom, int winstile, int da_shadow, int Page);
  void DrawWin(int left, int top, int right, int bottom, int Back, int Fore, int winstile, int da_shadow,
               int Page);
  void DrawButton_UP(int left, int top, const char* StringX, int Fore, int LightFore, int CharNumber, int Page);
  void DrawButton_DOWN(int left, int top, const char* StringX, int Fore, int LightFore, int CharNumber,
                       int Page);
  void PutS_CLight(int left, int top, const char* StringX, int Back, int Fore, int LightFore, int CharNumber,
                   int Page);
  void ClearStatusBar(int Page);
  void MakeStatusBar(float AktStatus, float Status100, int Color, int Page);

  // Message box. An error box shows `error_number` (errno of the failed
  // call) as its extended error code.
  void DrawMsgBox(const char* Message, int ArtOfBox, int error_number = 0);

  // Pages, cursor, keyboard.
  void ClearKeyBuffer();
  // Shows the screen, then waits for the next key or mouse event.
  Event ReadEvent();
  // As ReadEvent, for a key only: mouse events before it are dropped.
  void ReadKey();
  void CursorArt(int top, int bottom, int Blink);
  void CursorPos(int left, int top, int Page);
  void ClearPage(int Page, int Back, int Fore);
  void SetActivePage(int Page);
  int8_t GetActivePage() const;
  void FillDaScreen(const uint8_t* LabelName, int Bytes, int Page);
  void CopyPage(int DestPage, int SrcPage, int Bytes);
  // Switches to the 80 x 50 screen, or ends the program with status 36.
  void Font8x8();
  // Video mode 3: the display as it was before start-up.
  void SetVideoMode(int Mode);
  void Delay(int milliseconds);

  // The error line of the last error box, for tests.
  std::string ErrorCodeOut;

 private:
  void DrawFrame(int left, int top, int right, int bottom, int winstile, const uint8_t colours[8], int Back,
                 int InteriorFore, int Page);
  void WindowShadow(int left, int top, int right, int bottom, int Page);
  // A button's text and its hot character inside the frame at (left, top).
  void ButtonText(int left, int top, const char* StringX, int Fore, int LightFore, int CharNumber, int Page);
  // Cells of page 3 written as plain cells lose their 24-bit colours.
  void DropRich(int Page, long first, long count);

  Platform& platform_;
  Video video_;
};

}  // namespace terevox
