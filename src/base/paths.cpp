/*
 * Makes names from the screen ready to open and cuts paths into short display parts with flags for
 * what was found. SystemPath relies on HomeDirectory for a leading "~"; SplitPath works on the
 * text alone. Neither checks that the file exists.
 */
#include "base/paths.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include "base/cp437.h"

namespace terevox {

namespace {

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return {};
}

}  // namespace

std::string SystemPath(const char* typed) {
  std::string path = Cp437ToUtf8(typed);
  if (path == "~" || path.rfind("~/", 0) == 0) {
    std::string home = HomeDirectory();
    // Without a known home the "~" stays as typed. substr(1) keeps the slash, so "~/a.bin" becomes
    // the home directory plus "/a.bin".
    if (!home.empty()) path = home + path.substr(1);
  }
  return path;
}

void SplitPath(const char* path, char (&file)[9], char (&ext)[5], int16_t& flags) {
  std::memset(file, 0, sizeof file);
  std::memset(ext, 0, sizeof ext);
  flags = 0;
  const char* name = std::strrchr(path, '/');
  name = name != nullptr ? name + 1 : path;
  // The extension starts at the last point of the name part; a name that is
  // only a point ("." or "..") has none.
  const bool only_points = std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
  const char* dot = only_points ? nullptr : std::strrchr(name, '.');
  // "soundtrack.s3m" gives "soundtra" and ".s3m"; ".profile" has an empty name part, so only
  // SPLIT_EXTENSION is set and ext is ".pro".
  const size_t name_length = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
  if (name_length > 0) {
    flags |= SPLIT_FILENAME;
    std::memcpy(file, name, name_length < 8 ? name_length : 8);
  }
  if (dot != nullptr) {
    flags |= SPLIT_EXTENSION;
    const size_t ext_length = std::strlen(dot);
    std::memcpy(ext, dot, ext_length < 4 ? ext_length : 4);
  }
}

}  // namespace terevox
