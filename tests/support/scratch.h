// A scratch directory that removes itself (whatever modes a test left on
// it), and whole-file reads and writes.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace terevox::testing_support {

// Each object owns one directory from construction to destruction, and the free functions read and
// write whole files in binary. Make joins the two by writing through WriteFile to a path inside
// the directory.
class ScratchDir {
 public:
  ScratchDir() : ScratchDir(std::filesystem::temp_directory_path(), "tvx") {}
  // A fresh directory PREFIX-XXXXXX in `base`.
  ScratchDir(const std::filesystem::path& base, const std::string& prefix) {
    // mkdtemp replaces the six X's in place, so it needs this writable string, which then holds
    // the real path.
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "cannot make a directory in " + base.string());
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    // The top directory must be opened up first, or the walk below could not list it.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    // Each entry gets its permissions before the iterator steps into it, so a subdirectory left at
    // mode 000 can still be entered and emptied.
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ec);
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the same directory a second time, while the other object still uses it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // Writes the file `name` and returns its path.
  std::string Make(const std::string& name, const std::string& content) const;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline std::string ScratchDir::Make(const std::string& name, const std::string& content) const {
  WriteFile(*this / name, content);
  return *this / name;
}

}  // namespace terevox::testing_support
