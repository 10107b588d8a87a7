// With arguments Terevox is a batch converter for build scripts; without, the
// full-screen program, which `terevox @RECIPE` starts with a recipe's
// settings.
#include <optional>

#include "cli/run.h"
#include "app/terevox.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  std::optional<terevox::ListingOptions> recipe;
  if (argc > 1) {
    const int status = terevox::RunBatch(argc, argv, recipe);
    if (!recipe) return status;
  }
  terevox::TerminalPlatform platform;
  terevox::Screen screen(platform);
  terevox::Terevox program(screen);
  program.StartOptions = recipe;
  return program.main();
}
