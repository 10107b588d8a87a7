// The message box: a frame, its text, the DOS error line and one button
// that the modal loop waits on.
#include <cstdio>

#include "screen/screen.h"
#include "screen/widget.h"

namespace terevox {

namespace {

// The message box's one button; K, Enter and Esc press it, and so does a
// click anywhere. Every key read while the box waits empties the keys typed
// ahead.
class OkButton : public Widget {
 public:
  static constexpr int kLeft = 35, kTop = 16;
  static constexpr char kText[] = "   OK   ";
  explicit OkButton(int page) : Widget(Rect::Cells(kLeft, kTop, static_cast<int>(sizeof kText - 1) + 2, 3)), page_(page) {}
  void Draw(Screen& scr) override { scr.DrawButton_UP(area_.left, area_.top, kText, 0, 4, 5, page_); }
  void DrawPressed(Screen& scr) { scr.DrawButton_DOWN(area_.left, area_.top, kText, 0, 4, 5, page_); }
  Reply Handle(Screen& scr, const Event& event) override {
    if (!event.IsKey()) return Reply::kIgnored;
    scr.ClearKeyBuffer();
    const bool closes = scr.KeyHighByte == SCAN_K || event.key == KEY_ENTER || event.key == KEY_ESC;
    return closes ? Reply::kClose : Reply::kHandled;
  }

 private:
  int page_;
};

}  // namespace

void Screen::DrawMsgBox(const char* Message, int ArtOfBox, int error_number) {
  const int AktPage = GetActivePage();
  // There is no page after page 3; the box then takes page 2, the page it
  // uses in practice, rather than waiting for a key behind an unseen box.
  const int box = AktPage < kPageCount - 1 ? AktPage + 1 : kPageCount - 2;
  CopyPage(box, AktPage, kPageBytes);
  DrawWin3D_UP(25, 9, 54, 20, DoubleBar, 1, box);
  if (ArtOfBox == MSGBOX_ERROR) PutString(26, 10, "        -=[ERROR]=-         ", 4, 14, box);
  if (ArtOfBox == MSGBOX_INFO) PutString(26, 10, "         -=[INFO]=-         ", 1, 11, box);
  PutC(26, 11, 0xC4, 7, 8, 28, box);
  PutString(27, 13, Message, 7, 0, box);
  if (ArtOfBox == MSGBOX_ERROR) {
    const DOSERROR ErrorInfo = DosErrorFromErrno(error_number);
    char line[64];
    std::snprintf(line, sizeof line, "extcode: %02xh [%02xh/%02xh/%02xh]",
                  static_cast<unsigned>(static_cast<uint16_t>(ErrorInfo.de_exterror)),
                  static_cast<unsigned>(static_cast<uint8_t>(ErrorInfo.de_class)),
                  static_cast<unsigned>(static_cast<uint8_t>(ErrorInfo.de_action)),
                  static_cast<unsigned>(static_cast<uint8_t>(ErrorInfo.de_locus)));
    ErrorCodeOut = line;
    PutString(27, 14, line, 7, 0, box);
  }
  OkButton ok(box);
  ok.Draw(*this);
  CursorArt(255, 255, 0);
  SetActivePage(box);
  ClickAsKey anywhere(kWholeScreen, KEY_ENTER, ok);
  Widget* const widgets[] = {&ok, &anywhere};
  RunModal(*this, widgets);
  ok.DrawPressed(*this);
  Delay(100);
  ClearKeyBuffer();
  SetActivePage(AktPage);
}

}  // namespace terevox
