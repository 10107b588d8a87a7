// What the toolkit needs from the machine in place of the video BIOS, the
// keyboard BIOS and DOS. The terminal and the headless test platform
// implement it; the toolkit above it is pure code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/event.h"
#include "screen/video.h"

namespace terevox {

struct Video;

class Platform {
 public:
  virtual ~Platform() = default;

  // Switch to the 80 x 50 text screen. False when it cannot be shown; the
  // caller then takes the start-up failure path.
  virtual bool Enter8x50() = 0;
  // After Enter8x50 failed: what the display lacks, in a few words for the
  // user ("standard input is not a terminal"); empty when nothing is known.
  virtual std::string RefusalReason() const { return {}; }
  // Give the display back as it was before Enter8x50 (video mode 3).
  virtual void LeaveTextScreen() = 0;

  // Show the visible page and the cursor of the video model.
  virtual void Present(const Video& video) = 0;
  // How page 3's 24-bit colours (Video::rich) are shown: 24 as they are,
  // 256 as the nearest of the 256-colour palette, 16 as the cells' own
  // attributes (the nearest text colours).
  virtual int RichDepth() const { return 16; }
  // The rows and columns of the screen that the display shows now; a window
  // larger than 80 x 24 may still be smaller than 80 x 50.
  virtual int VisibleRows() const { return kRows; }
  virtual int VisibleColumns() const { return kColumns; }
  // Block until a key, a mouse event or a resize arrives and return it.
  virtual Event ReadEvent() = 0;
  // Drop every key already typed ahead. Never waits.
  virtual void FlushKeys() = 0;
  // Takes the key word `key` out of the keys typed so far when it is among
  // them; the others stay queued in order. Waits at most for the end of an
  // escape sequence. A long run polls it for Esc.
  virtual bool TakeTypedKey(uint16_t key) = 0;
  // The terminal bell: a key refused.
  virtual void Beep() = 0;
  virtual void Delay(int milliseconds) = 0;

  // Console output (standard output) and process end.
  virtual void WriteConsole(std::string_view bytes) = 0;
  // Standard error: messages for the user beside the screen.
  virtual void WriteError(std::string_view bytes) = 0;
  [[noreturn]] virtual void Exit(int status) = 0;
};

}  // namespace terevox
