// File names: the split the file box shows and the name opened for a typed
// name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/paths.h"

namespace terevox {
namespace {

// The split is at the last point of the last path component, and each part found sets its flag.
// "archive.tar.gz" gives "archive.tar", cut to the 8 characters "archive.", and ".gz". The names
// "." and ".." count as names without an extension.
TEST(SplitPath, NameAndExtensionAsTheFileBoxShowsThem) {
  struct Case {
    const char* path;
    const char* file;
    const char* ext;
    int16_t flags;
  };
  const Case cases[] = {
      {"pic.raw", "pic", ".raw", SPLIT_FILENAME | SPLIT_EXTENSION},
      {"dir.d/pic", "pic", "", SPLIT_FILENAME},  // a point in the directory is no extension
      {"/a/b/longfilename.extension", "longfile", ".ext", SPLIT_FILENAME | SPLIT_EXTENSION},
      {"archive.tar.gz", "archive.", ".gz", SPLIT_FILENAME | SPLIT_EXTENSION},
      {".profile", "", ".pro", SPLIT_EXTENSION},
      {"..", "..", "", SPLIT_FILENAME},
      {"dir/.", ".", "", SPLIT_FILENAME},
      {"dir/", "", "", 0},
      {"", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Room for 8 characters, and for a point with 3 more, each with its closing zero.
    char file[9], ext[5];
    // A value no row expects, so a row with 0 fails if the flags are left unset.
    int16_t flags = -1;
    SplitPath(c.path, file, ext, flags);
    EXPECT_STREQ(file, c.file);
    EXPECT_STREQ(ext, c.ext);
    EXPECT_EQ(flags, c.flags);
  }
}

TEST(SystemPath, TypedNamesBecomeUtf8AndATildeTheHomeDirectory) {
  const char* saved = std::getenv("HOME");
  // setenv may invalidate the pointer from getenv, so the text is copied first; later saved is
  // just compared with null.
  const std::string keep = saved != nullptr ? saved : "";
  setenv("HOME", "/home/ann", 1);
  struct Case {
    const char* typed;
    const char* path;
  };
  for (const Case& c : {Case{"~/pic.raw", "/home/ann/pic.raw"}, Case{"~", "/home/ann"},
                        Case{"~ann/pic.raw", "~ann/pic.raw"}, Case{"a/~/b", "a/~/b"},
                        Case{"b\x84r.raw", "b\xC3\xA4r.raw"}, Case{"rel/x", "rel/x"}}) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(SystemPath(c.typed), c.path);
  }
  if (saved != nullptr) setenv("HOME", keep.c_str(), 1);
  else unsetenv("HOME");
}

}  // namespace
}  // namespace terevox
