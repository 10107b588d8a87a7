// Scratch-directory checks shared by the tests of both front ends: a
// snapshot of a directory tree, what changed between two snapshots, and
// running a child as the user nobody.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/listing.h"
#include "support/scratch.h"

namespace terevox::testing_support {

constexpr uid_t kNobody = 65534;
constexpr int kCannotBecomeNobody = 125;

namespace fs = std::filesystem;

// Every entry under `root` (links not followed) with what identifies its
// state: type, mode, size, modification time and content.
using Tree = std::map<std::string, std::string>;

inline Tree Snapshot(const fs::path& root) {
  Tree tree;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string path = it->path().string();
    struct stat sb {};
    if (lstat(path.c_str(), &sb) != 0) continue;
    std::ostringstream s;
    s << std::oct << (sb.st_mode & 07777) << std::dec << ' ';
    if (S_ISREG(sb.st_mode))
      s << "file " << sb.st_size << ' ' << sb.st_mtim.tv_sec << '.' << sb.st_mtim.tv_nsec << ' ' << ReadFile(path);
    else if (S_ISLNK(sb.st_mode))
      s << "link " << fs::read_symlink(it->path(), ec).string();
    else if (S_ISDIR(sb.st_mode))
      s << "dir";
    else
      s << "other " << (sb.st_mode & S_IFMT);
    tree[it->path().lexically_relative(root).string()] = s.str();
  }
  return tree;
}

// Names of the entries that differ between two snapshots, apart from `named`.
inline std::vector<std::string> Changed(const Tree& before, const Tree& after, const std::string& named = "") {
  std::vector<std::string> changed;
  for (const auto& [name, state] : before) {
    auto it = after.find(name);
    if (name != named && (it == after.end() || it->second != state)) changed.push_back(name);
  }
  for (const auto& [name, state] : after)
    if (name != named && before.count(name) == 0) changed.push_back(name);
  return changed;
}

// Hands `root` and everything in it to the user nobody, so that a child that
// becomes that user owns the files as the test's own user would.
inline void GiveToNobody(const fs::path& root) {
  if (geteuid() != 0) return;
  EXPECT_EQ(lchown(root.c_str(), kNobody, kNobody), 0);
  for (const auto& e : fs::recursive_directory_iterator(root))
    EXPECT_EQ(lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
}

inline bool BecomeNobody() {
  return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0);
}

inline std::string ReadAll(int fd) {
  std::string got;
  char chunk[65536];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<size_t>(n));
  return got;
}

// The default options, as both front ends start.
inline ListingOptions Defaults() {
  Options o;
  o.remarks = o.label = true;
  return o.Record();
}

}  // namespace terevox::testing_support
