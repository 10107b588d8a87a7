#include "platform/terminal.h"

#include <cstdlib>
#include <unistd.h>

namespace terevox {

struct TerminalPlatform::Impl {};

TerminalPlatform::TerminalPlatform() : impl_(std::make_unique<Impl>()) {}
TerminalPlatform::~TerminalPlatform() = default;
bool TerminalPlatform::Enter8x50() { return false; }
void TerminalPlatform::LeaveTextScreen() {}
void TerminalPlatform::Present(const Video&) {}
uint16_t TerminalPlatform::ReadKeyWord() { return 0x4400; }
void TerminalPlatform::FlushKeys() {}
void TerminalPlatform::Delay(int milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000); }
void TerminalPlatform::WriteConsole(std::string_view bytes) {
  if (write(STDOUT_FILENO, bytes.data(), bytes.size()) < 0) {
  }
}
void TerminalPlatform::Exit(int status) { std::exit(status); }

}  // namespace terevox
