/*
 * Re-encodes the typed name first and only then splices in the home directory, whose own bytes are
 * therefore never converted.
 */
#include "engine/paths.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include "engine/cp437.h"

namespace terevox {

namespace {

std::string HomeDirectory() {
  // An empty HOME counts as unset.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return {};
}

}  // namespace

std::string SystemPath(const char* typed) {
  std::string path = Cp437ToUtf8(typed);
  if (path == "~" || path.rfind("~/", 0) == 0) {
    std::string home = HomeDirectory();
    // substr(1) keeps the slash: with home "/h", "~/a" becomes "/h/a"; without a home the tilde
    // stays.
    if (!home.empty()) path = home + path.substr(1);
  }
  return path;
}

}  // namespace terevox
