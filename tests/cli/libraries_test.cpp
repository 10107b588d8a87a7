// The picture, compression and terminal libraries are loaded by the run that
// needs one, not at start-up: what the dynamic loader starts (LD_DEBUG=libs)
// for each kind of run, and the message when a library cannot be loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/picture_files.h"
#include "support/run_terevox.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using testing_support::ScratchDir;

// The libraries a run may load on demand, by the start of their file name.
const std::vector<std::string> kOnDemand = {"libspng.so", "libz.so", "libgif.so", "liblz4.so", "libncursesw.so",
                                            "libtinfo.so"};

// Which of kOnDemand the dynamic loader started ("calling init: PATH").
std::set<std::string> Started(const std::string& loader_log) {
  std::set<std::string> started;
  std::istringstream lines(loader_log);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("calling init: ");
    if (at == std::string::npos) continue;
    const std::string name = std::filesystem::path(line.substr(at + 14)).filename().string();
    for (const std::string& lib : kOnDemand)
      if (name.rfind(lib, 0) == 0) started.insert(lib);
  }
  return started;
}

struct Fixtures {
  std::string bytes, png, gif, bmp;
  explicit Fixtures(const ScratchDir& dir) {
    const testing_support::Sprite s = testing_support::Pattern(8, 8, 4);
    bytes = dir.Make("data.bin", std::string(1 << 16, '\x5a'));
    png = dir.Make("p.png", testing_support::PngFile(s));
    gif = dir.Make("g.gif", testing_support::GifFile(s));
    bmp = dir.Make("b.bmp", testing_support::BmpFile(s));
  }
};

TEST(LoadedLibraries, EachRunLoadsOnlyTheLibrariesItUses) {
  ScratchDir dir;
  const Fixtures f(dir);
  const std::string out = dir / "out.asm";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::set<std::string> started;
  };
  const std::vector<Case> cases = {
      {"a byte listing", {f.bytes, out}, {}},
      {"a word listing in nasm", {"--type=word", "--syntax=nasm", f.bytes, out}, {}},
      {"a PNG's bytes, whole file", {f.png, out}, {}},
      {"--help", {"--help"}, {}},
      {"a BMP in blocks", {"-m", "block", "--blocksize-x=4", "--blocksize-y=4", f.bmp, out}, {}},
      {"a PNG in blocks", {"-m", "block", "--blocksize-x=4", "--blocksize-y=4", f.png, out}, {"libspng.so", "libz.so"}},
      {"--info of a GIF", {"--info", f.gif}, {"libgif.so"}},
      {"lz4 streams", {"--compress=lz4", f.bytes, out}, {"liblz4.so"}},
      {"packbits streams", {"--compress=packbits", f.bytes, out}, {}},
      {"a preview PNG of a BMP", {"--preview=" + dir / "pv.png", f.bmp}, {"libspng.so", "libz.so"}},
  };
  for (const Case& c : cases) {
    const Outcome o = RunTerevox(c.args, dir.path(), "", false, {"LD_DEBUG=libs"});
    ASSERT_EQ(o.status, 0) << c.what << ": " << o.err.substr(o.err.size() > 2000 ? o.err.size() - 2000 : 0);
    ASSERT_NE(o.err.find("calling init: "), std::string::npos) << c.what << ": the loader wrote no log";
    EXPECT_EQ(Started(o.err), c.started) << c.what;
  }
}

// A library that is there but cannot be loaded (here: not a shared object
// at all, found first through LD_LIBRARY_PATH) fails the run that needs it
// with its name, and leaves no output; runs that do not need it go on.
TEST(LoadedLibraries, ALibraryThatCannotBeLoadedIsNamed) {
  ScratchDir dir;
  const Fixtures f(dir);
  const std::filesystem::path broken = dir / "broken";
  std::filesystem::create_directory(broken);
  for (const char* soname : {"libspng.so.0", "libgif.so.7", "liblz4.so.1"})
    testing_support::WriteFile(broken / soname, "not a shared object\n");
  const std::vector<std::string> env = {"LD_LIBRARY_PATH=" + broken.string()};
  const std::string out = dir / "out.asm", preview = dir / "pv.png";
  struct Case {
    std::vector<std::string> args;
    std::string message;  // standard error starts with it
    std::string output;   // not created
  };
  const std::vector<Case> cases = {
      {{"-m", "block", "--blocksize-x=4", "--blocksize-y=4", f.png, out},
       "terevox: '" + f.png + "': cannot read PNG pictures: " + (broken / "libspng.so.0").string() + ": ",
       out},
      {{"--info", f.gif},
       "terevox: '" + f.gif + "': cannot read GIF pictures: " + (broken / "libgif.so.7").string() + ": ",
       ""},
      {{"--compress=lz4", f.bytes, out},
       "terevox: cannot pack or unpack lz4 streams: " + (broken / "liblz4.so.1").string() + ": ",
       out},
      {{"--preview=" + preview, f.bmp},
       "terevox: error writing '" + preview + "': cannot write PNG pictures: " + (broken / "libspng.so.0").string() +
           ": ",
       preview},
  };
  for (const Case& c : cases) {
    const Outcome o = RunTerevox(c.args, dir.path(), "", false, env);
    EXPECT_EQ(o.status, 1) << c.message;
    EXPECT_EQ(o.err.rfind(c.message, 0), 0u) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    if (!c.output.empty()) {
      EXPECT_FALSE(std::filesystem::exists(c.output)) << c.output;
    }
  }
  // A byte listing needs none of them.
  EXPECT_EQ(RunTerevox({f.bytes, out}, dir.path(), "", false, env).status, 0);
  EXPECT_TRUE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace terevox
