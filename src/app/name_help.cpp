/*
 * Completes a typed name against the entries of its directory, and keeps the names taken before in
 * a list backed by a file. Names are code page 437 in memory and UTF-8 on disk, so they are
 * converted whenever they cross that border. ReadTypedDirectory supplies the entries that Complete
 * filters; HistoryWalk steps through the list that Load and Add fill.
 */
#include "app/name_help.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "base/cp437.h"
#include "base/paths.h"
#include "engine/safe_write.h"

namespace terevox {

namespace {

// The index where the last part of the name begins: 4 for "pix/ab", 0 without a slash.
size_t LastSlash(std::string_view typed) {
  const size_t at = typed.rfind('/');
  return at == std::string_view::npos ? 0 : at + 1;
}

size_t CommonLength(std::string_view a, std::string_view b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

Completion Complete(std::string_view typed, const std::vector<DirEntry>& entries) {
  const size_t base_at = LastSlash(typed);
  const std::string_view dir = typed.substr(0, base_at);
  const std::string_view base = typed.substr(base_at);
  std::vector<DirEntry> found;
  for (const DirEntry& e : entries) {
    if (e.name.compare(0, base.size(), base) != 0) continue;
    // Names with a leading dot are offered only once the user has typed that dot.
    if (!e.name.empty() && e.name[0] == '.' && (base.empty() || base[0] != '.')) continue;
    found.push_back(e);
  }
  std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) {
    if (a.directory != b.directory) return a.directory;
    return a.name < b.name;
  });
  Completion c;
  c.completed = std::string(typed);
  if (found.empty()) return c;
  // The slash after a directory lets the next Tab look inside it.
  for (const DirEntry& e : found) c.matches.push_back(std::string(dir) + e.name + (e.directory ? "/" : ""));
  if (found.size() == 1) {
    c.kind = Completion::Kind::kOne;
    c.completed = c.matches[0];
    return c;
  }
  c.kind = Completion::Kind::kSeveral;
  size_t common = found[0].name.size();
  // For "pix/a" with abc.pcx and abd.pcx the common length is 2, so the name grows to "pix/ab".
  for (const DirEntry& e : found) common = std::min(common, CommonLength(found[0].name, e.name));
  c.completed = std::string(dir) + found[0].name.substr(0, std::max(common, base.size()));
  return c;
}

std::vector<DirEntry> ReadTypedDirectory(std::string_view typed) {
  const std::string dir_typed(typed.substr(0, LastSlash(typed)));
  const std::string dir = dir_typed.empty() ? std::string(".") : SystemPath(dir_typed.c_str());
  std::vector<DirEntry> entries;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return entries;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    DirEntry entry;
    // A name that code page 437 cannot express is left out, as the field could not hold it.
    if (!Utf8ToCp437(name, entry.name)) continue;
    struct stat st {};
    const std::string path = dir + "/" + name;
    // stat follows symbolic links, so a link to a directory counts as one; an entry it fails on is
    // listed as a plain name.
    entry.directory = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back(std::move(entry));
  }
  closedir(d);
  return entries;
}

std::string NameHistory::DefaultPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/terevox/history";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state/terevox/history";
  // An empty path means no history file: Load then reads nothing and Add keeps names in memory
  // only.
  return {};
}

void NameHistory::Load(const std::string& path) {
  path_ = path;
  names_.clear();
  if (path.empty()) return;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::string name;
    if (line.empty() || !Utf8ToCp437(line, name)) continue;
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; })) continue;
    // Going through Remember applies the duplicate and length rules to the file's lines too,
    // without writing it back.
    Remember(name);
  }
}

void NameHistory::Remember(const std::string& name) {
  if (name.empty() || name.size() >= PATH_MAX) return;
  // A repeated name moves to the newest end: a, b, then a again leaves b, a.
  names_.erase(std::remove(names_.begin(), names_.end(), name), names_.end());
  names_.push_back(name);
  if (names_.size() > kMax) names_.erase(names_.begin(), names_.end() - static_cast<long>(kMax));
}

void NameHistory::Add(const std::string& name) {
  Remember(name);
  if (path_.empty()) return;
  // Its folder may not be there yet: each missing level is made.
  for (size_t at = path_.find('/', 1); at != std::string::npos; at = path_.find('/', at + 1))
    mkdir(path_.substr(0, at).c_str(), 0700);
  std::string text;
  for (const std::string& n : names_) text += Cp437ToUtf8(n) + "\n";
  SafeWriteTarget target;
  target.path = path_;
  target.size = text.size();
  // A history that cannot be written is no error: the run goes on without it.
  SafeWrite(target, [&](SafeOutput& out) {
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(out.fd(), text.data() + done, text.size() - done);
      // An interrupted write is retried, and a partial one continues from `done`.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  });
}

bool HistoryWalk::Older(const std::string& current, std::string& out) {
  const auto& names = history_.names();
  // A negative `at_` means no walk is under way. With three names the first step gives index 2; at
  // index 0 the walk stays put and returns false.
  const long next = at_ < 0 ? static_cast<long>(names.size()) - 1 : at_ - 1;
  if (next < 0) return false;
  // Saved only as a walk starts, so that Newer can bring the unfinished text back.
  if (at_ < 0) typed_ = current;
  at_ = next;
  out = names[static_cast<size_t>(at_)];
  return true;
}

bool HistoryWalk::Newer(std::string& out) {
  if (at_ < 0) return false;
  ++at_;
  // Past the newest name the walk ends and the saved text returns.
  if (at_ >= static_cast<long>(history_.names().size())) {
    at_ = -1;
    out = typed_;
    return true;
  }
  out = history_.names()[static_cast<size_t>(at_)];
  return true;
}

}  // namespace terevox
