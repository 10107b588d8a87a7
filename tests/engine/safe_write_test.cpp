// The one safe write: a complete write replaces the target, a failed one
// leaves it as it was, and the guards it sets up go again with it, also
// when the writer inside sets up its own bus-error catch.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/mapped_window.h"
#include "engine/safe_write.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

bool WriteText(int fd, const std::string& text) {
  return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

size_t EntriesIn(const std::filesystem::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(SafeWrite, CommitsACompleteWriteAndLeavesTheOldFileForAFailedOne) {
  ScratchDir dir;
  const std::string out = dir / "out.asm";
  WriteFile(out, "old");
  SafeWriteTarget target;
  target.path = out;
  for (const bool complete : {false, true}) {
    const SafeWriteResult r = SafeWrite(target, [&](SafeOutput& o) {
      EXPECT_TRUE(o.positional());
      EXPECT_NE(o.hold(), nullptr);
      return WriteText(o.fd(), "new") && complete;
    });
    ASSERT_TRUE(r.opened.ok());
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(r.commit_error, 0);
    EXPECT_EQ(ReadFile(out), complete ? "new" : "old");
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "a temporary file was left";
  }
}

TEST(SafeWrite, RefusesTheInputWithoutRunningTheWrite) {
  ScratchDir dir;
  const std::string in = dir / "in.bin";
  WriteFile(in, "input");
  struct stat sb {};
  ASSERT_EQ(stat(in.c_str(), &sb), 0);
  SafeWriteTarget target{in, false, sb.st_dev, sb.st_ino, 0, false};
  bool ran = false;
  const SafeWriteResult r = SafeWrite(target, [&](SafeOutput&) { return ran = true; });
  EXPECT_EQ(r.opened.status, OutputOpenResult::kSameFile);
  EXPECT_EQ(OpenFailure(r.opened).failure, FileFailure::kSameFile);
  EXPECT_FALSE(ran);
  EXPECT_EQ(ReadFile(in), "input");
}

void Sentinel(int) {}

// The writer's own catch inside the safe write's: a page past the file's end
// is still caught, and once both are gone the action from before is back
// (an inner catch that took the outer handler for the previous one would
// leave it installed, calling itself for any later fault).
TEST(SafeWrite, ANestedBusErrorCatchPutsThePreviousActionBack) {
  struct sigaction before {}, sentinel {};
  sentinel.sa_handler = Sentinel;
  sigemptyset(&sentinel.sa_mask);
  ASSERT_EQ(sigaction(SIGBUS, &sentinel, &before), 0);
  ScratchDir dir;
  SafeWriteTarget target;
  target.path = dir / "out.bin";
  bool lost = false;
  SafeWrite(target, [&](SafeOutput& o) {
    BusErrorCatch inner;
    EXPECT_TRUE(inner.installed());
    // The window reaches past the file's end: its page cannot be given.
    const long page = sysconf(_SC_PAGESIZE);
    if (ftruncate(o.fd(), page) != 0) return false;
    EXPECT_TRUE(FillMappedWindow(o.fd(), 0, 2 * static_cast<uint64_t>(page),
                                 [&](char* at) { at[page + 1] = 'x'; }, lost));
    return false;
  });
  EXPECT_TRUE(lost);
  struct sigaction after {};
  sigaction(SIGBUS, &before, &after);
  EXPECT_EQ(after.sa_handler, &Sentinel);
}

}  // namespace
}  // namespace terevox
