#include "platform/curses_calls.h"

#include <cstdlib>

// The soname comes from the build (cmake/dependencies.cmake).
namespace terevox {

const CursesCalls* LoadCurses(std::string& why) {
  static const LibraryCalls<CursesCalls> curses(TEREVOX_CURSES_SONAME, [](SharedLibrary& library, CursesCalls& calls) {
    TEREVOX_CURSES_CALLS(TEREVOX_LIBRARY_BIND)
  });
  return curses.Get(why);
}

const CursesCalls& Curses() {
  std::string why;
  const CursesCalls* calls = LoadCurses(why);
  if (calls == nullptr) std::abort();  // a call before the terminal was taken
  return *calls;
}

}  // namespace terevox
