// What helps the user type a file name: completion against the directory
// the typed name points into, as a shell completes, and the names taken in
// this run and earlier ones. Names are as typed, in code page 437.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace terevox {

// One name of a directory.
struct DirEntry {
  std::string name;  // code page 437
  bool directory = false;
  bool operator==(const DirEntry&) const = default;
};

struct Completion {
  enum class Kind { kNone, kOne, kSeveral };
  Kind kind = Kind::kNone;
  // What the typed text becomes: the longest part all matches share (with
  // "/" after a single directory); the typed text itself when none match.
  std::string completed;
  // The matches, directories first, each group by name; directories end in
  // "/". Each is the whole text it completes to.
  std::vector<std::string> matches;
};

// Completes `typed` (up to the cursor) against the entries of the directory
// its last "/" names. A name starting with "." matches only when the typed
// part does.
Completion Complete(std::string_view typed, const std::vector<DirEntry>& entries);
// The entries of the directory a typed text points into (the part before its
// last "/", or the working directory), without "." and "..", those whose
// name code page 437 cannot show left out. Empty when it cannot be read.
std::vector<DirEntry> ReadTypedDirectory(std::string_view typed);

// The names taken, oldest first, at most kMax of them, each once.
class NameHistory {
 public:
  static constexpr size_t kMax = 100;

  // $XDG_STATE_HOME/terevox/history, or ~/.local/state/terevox/history;
  // empty when neither can be named.
  static std::string DefaultPath();

  // Reads the file (one UTF-8 name a line); a file that cannot be read
  // leaves the history empty.
  void Load(const std::string& path);
  // Takes a name as the newest and writes the file again, safely (a failed
  // write leaves the old file); nothing is written without a path.
  void Add(const std::string& name);

  const std::vector<std::string>& names() const { return names_; }

 private:
  void Remember(const std::string& name);
  std::string path_;
  std::vector<std::string> names_;
};

// Walks the history with Up and Down from a field's text: Up goes to older
// names, Down back to newer ones and at the end to the text typed before
// the walk.
class HistoryWalk {
 public:
  explicit HistoryWalk(const NameHistory& history) : history_(history) {}
  // The text to show, or false when there is no older (newer) one.
  bool Older(const std::string& current, std::string& out);
  bool Newer(std::string& out);
  // The user typed: the next Up starts from the newest again.
  void Reset() { at_ = -1; }

 private:
  const NameHistory& history_;
  long at_ = -1;  // index into the names; -1: not walking
  std::string typed_;
};

}  // namespace terevox
