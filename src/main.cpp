// With arguments Terevox is a batch converter for build scripts; without, the
// full-screen program.
#include "cli/run.h"
#include "app/terevox.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  if (argc > 1) return terevox::RunBatch(argc, argv);
  terevox::TerminalPlatform platform;
  terevox::Screen screen(platform);
  terevox::Terevox program(screen);
  return program.main();
}
