// The real terminal: ncurses for terminfo, set-up and restore; the visible
// page drawn with code page 437 glyphs in their Unicode form; key presses
// decoded into key words.
#pragma once

#include <memory>

#include "screen/platform.h"

namespace terevox {

class TerminalPlatform : public Platform {
 public:
  TerminalPlatform();
  ~TerminalPlatform() override;

  bool Enter8x50() override;
  std::string RefusalReason() const override;
  void LeaveTextScreen() override;
  void Present(const Video& video) override;
  int RichDepth() const override;
  int VisibleRows() const override;
  int VisibleColumns() const override;
  Event ReadEvent() override;
  void FlushKeys() override;
  bool TakeTypedKey(uint16_t key) override;
  void Beep() override;
  void Delay(int milliseconds) override;
  void WriteConsole(std::string_view bytes) override;
  void WriteError(std::string_view bytes) override;
  [[noreturn]] void Exit(int status) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace terevox
