// Runs whose output is standard output, with it closed or full: a message
// that says so and exit 1, before any input is opened (which would take the
// closed output's number).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace terevox {
namespace {

struct Outcome {
  int status = -1;
  std::string err;
};

// `redirect` is the shell's: ">&-" closes standard output.
Outcome RunWith(const std::string& args, const std::string& redirect, const std::filesystem::path& dir) {
  const std::filesystem::path err = dir / "err.txt";
  const std::string command = "cd '" + dir.string() + "' && '" TEREVOX_BINARY "' " + args + " " + redirect + " 2>'" +
                              err.string() + "'";
  const int status = std::system(command.c_str());
  std::ifstream f(err);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(std::istreambuf_iterator<char>(f), {})};
}

TEST(StandardOutput, ClosedOrFullIsAnError) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("terevox-stdout-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "x.asm") << " DB 1,2,3\n";
  std::ofstream(dir / "in.bin") << std::string(64, 'x');
  struct Case {
    const char* args;
    const char* redirect;
    const char* err;
  };
  const Case cases[] = {
      {"--decode x.asm -", ">&-", "terevox: standard output: Bad file descriptor\n"},
      {"--preview=- in.bin", ">&-", "terevox: standard output: Bad file descriptor\n"},
      {"--info in.bin", ">&-", "terevox: standard output: Bad file descriptor\n"},
      {"in.bin -", ">&-", "terevox: standard output: Bad file descriptor\n"},
      {"--info in.bin", ">/dev/full", "terevox: error writing standard output: No space left on device\n"},
  };
  for (const Case& c : cases) {
    if (std::string(c.redirect) == ">/dev/full" && access("/dev/full", W_OK) != 0) continue;
    SCOPED_TRACE(std::string(c.args) + " " + c.redirect);
    const Outcome r = RunWith(c.args, c.redirect, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
  std::filesystem::remove_all(dir);
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// An output named /dev/stdout (or /dev/fd/1, /proc/self/fd/1) is the
// standard output the shell set up: `>>` appends to the log as cat would,
// `>` gives exactly what `-` writes; for a listing, --decode and a preview.
TEST(StandardOutput, NamedByAPathItIsWrittenAsItIs) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("terevox-stdout-name-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "x.asm") << " DB 1,2,3\n";
  std::ofstream(dir / "in.bin") << std::string(64, 'x');
  const std::string runs[][2] = {
      {"in.bin ", ""},
      {"--decode x.asm ", ""},
      {"--preview=", " in.bin"},
  };
  for (const auto& run : runs) {
    ASSERT_EQ(RunWith(run[0] + "-" + run[1], ">want.out", dir).status, 0);
    const std::string want = Slurp(dir / "want.out");
    ASSERT_FALSE(want.empty());
    for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
      SCOPED_TRACE(run[0] + name + run[1]);
      std::ofstream(dir / "log.txt") << "old lines\n";
      Outcome r = RunWith(run[0] + name + run[1], ">>log.txt", dir);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(Slurp(dir / "log.txt"), "old lines\n" + want);
      std::ofstream(dir / "log.txt") << "old lines\n";
      r = RunWith(run[0] + name + run[1], ">log.txt", dir);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(Slurp(dir / "log.txt"), want);
    }
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 5) << "no temporary file left";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace terevox
