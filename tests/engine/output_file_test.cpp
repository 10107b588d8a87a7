// The output of a run: a regular file is replaced only by a committed
// listing, with its mode; links are followed; other files are written
// directly; nothing is created when the room is lacking.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/scratch.h"
#include "engine/output_file.h"

namespace terevox {
namespace {

using namespace testing_support;

// Runs OutputFile against real files in a scratch directory and checks what is left behind. The
// fixture writes a small input and keeps its device and inode numbers, which its Open passes on so
// that the input is recognised when named as the output. A test typically opens, writes through
// fd(), then commits, discards or leaves the end to the destructor. Names lists the directory
// afterwards, so a stray temporary file shows up as an extra entry. The last two tests need no
// fixture.
std::set<std::string> Names(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

unsigned ModeOf(const std::string& path) {
  struct stat sb {};
  stat(path.c_str(), &sb);
  // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits, so
  // a regular file compares equal to a plain 0640.
  return sb.st_mode & 07777;
}

void WriteAll(int fd, const std::string& text) { ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size())); }

class Output : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string in = dir / "in.bin";
  std::string out = dir / "out.asm";
  struct stat input {};
  void SetUp() override {
    WriteFile(in, "input");
    stat(in.c_str(), &input);
  }
  OutputOpenResult Open(OutputFile& f, const std::string& path, uint64_t size = 10) {
    return f.Open(path, input.st_dev, input.st_ino, size, {});
  }
};

TEST_F(Output, TheOldFileStaysUntilTheCommitAndOnlyTheListingIsLeft) {
  WriteFile(out, "old listing");
  // Under the common umask of 022 a new file would get 0644, so finding 0640 after the commit
  // shows that the old mode was carried over.
  chmod(out.c_str(), 0640);
  OutputFile f;
  ASSERT_TRUE(Open(f, out).ok());
  EXPECT_TRUE(f.positional());
  WriteAll(f.fd(), "new");
  EXPECT_EQ(ReadFile(out), "old listing");
  EXPECT_EQ(f.Commit(), 0);
  EXPECT_EQ(ReadFile(out), "new");
  EXPECT_EQ(ModeOf(out), 0640u);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"in.bin", "out.asm"}));
}

TEST_F(Output, ADiscardedListingLeavesNoTraceAndTheOldFileIntact) {
  for (bool existed : {true, false}) {
    SCOPED_TRACE(existed);
    std::filesystem::remove(out);
    if (existed) WriteFile(out, "old listing");
    {
      OutputFile f;
      ASSERT_TRUE(Open(f, out).ok());
      WriteAll(f.fd(), "half a listing");
      if (existed) f.Discard();  // and the destructor discards the other one
    }
    EXPECT_EQ(std::filesystem::exists(out), existed);
    if (existed) {
      EXPECT_EQ(ReadFile(out), "old listing");
    }
    // in.bin is there in both passes, so 2 names mean the old listing beside it and 1 means that
    // nothing new stayed.
    EXPECT_EQ(Names(dir.path()).size(), existed ? 2u : 1u);
  }
}

TEST_F(Output, ANewFileGetsTheUmaskMode) {
  // 0666 without the bits of 027 is 0640. The old umask is put back because it belongs to the
  // whole process and would reach later tests.
  const mode_t old = umask(027);
  OutputFile f;
  ASSERT_TRUE(Open(f, out).ok());
  EXPECT_EQ(f.Commit(), 0);
  umask(old);
  EXPECT_EQ(ModeOf(out), 0640u);
}

TEST_F(Output, ALinkIsFollowedAndStaysALink) {
  std::filesystem::create_directory(dir / "real");
  const std::string real = dir / "real/listing.asm";
  WriteFile(real, "old");
  struct Case {
    const char* name;
    std::string points_to;
  };
  // A relative target is resolved from the link's own directory. The first two links reach the
  // same listing.asm; the dangling one makes the run create new.asm, which is why two names are
  // expected in real.
  const Case cases[] = {{"absolute", real}, {"relative", "real/listing.asm"}, {"dangling", "real/new.asm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = dir / c.name;
    std::filesystem::create_symlink(c.points_to, link);
    OutputFile f;
    ASSERT_TRUE(Open(f, link).ok());
    WriteAll(f.fd(), c.name);
    EXPECT_EQ(f.Commit(), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(link), c.name);
  }
  EXPECT_EQ(Names(dir / "real"), (std::set<std::string>{"listing.asm", "new.asm"}));
}

TEST_F(Output, TheInputIsRefusedUnderAnyName) {
  std::filesystem::create_symlink(in, dir / "link");
  std::filesystem::create_hard_link(in, dir / "hard");
  // A hard link has no target path to compare; only its device and inode numbers show that it is
  // the input.
  for (const std::string& path : {in, dir / "link", dir / "hard"}) {
    SCOPED_TRACE(path);
    OutputFile f;
    EXPECT_EQ(Open(f, path).status, OutputOpenResult::kSameFile);
    EXPECT_EQ(ReadFile(in), "input");
  }
  EXPECT_EQ(Names(dir.path()).size(), 3u);
}

TEST_F(Output, LackingRoomRefusesBeforeAnythingIsCreated) {
  WriteFile(out, "old listing");
  // 40 PiB, or 45,035,996,273,704,960 bytes, more than the file system under the scratch directory
  // is taken to have free.
  const uint64_t huge = uint64_t{40} << 50;
  for (const std::string& path : {out, dir / "new.asm"}) {
    OutputFile f;
    const OutputOpenResult r = Open(f, path, huge);
    EXPECT_EQ(r.status, OutputOpenResult::kNoSpace);
    EXPECT_EQ(r.needed, huge);
    EXPECT_LT(r.available, huge);
  }
  EXPECT_EQ(ReadFile(out), "old listing");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"in.bin", "out.asm"}));
}

TEST_F(Output, FilesThatAreNotRegularAreWrittenDirectlyOrRefused) {
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "sub");
  struct Case {
    std::string path;
    int error_number;  // 0: opened for direct writing
  };
  // No process reads the fifo, so a non-blocking open for writing gives ENXIO, where a blocking
  // one would hang the test.
  const Case cases[] = {{"/dev/null", 0}, {fifo, ENXIO}, {dir / "sub", EISDIR}, {dir / "no/such.asm", ENOENT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OutputFile f;
    const OutputOpenResult r = Open(f, c.path);
    EXPECT_EQ(r.error_number, c.error_number);
    if (r.ok()) {
      EXPECT_FALSE(f.positional());
      EXPECT_EQ(f.Commit(), 0);
    }
  }
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"fifo", "in.bin", "sub"}));
}

// /dev/stdout on a pipe: the link names no file ("pipe:[N]"), the kernel
// still opens the pipe, and the listing goes into it.
TEST_F(Output, ALinkToAnOpenPipeWritesIntoThePipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string n = std::to_string(ends[1]);
  for (const std::string& path : {"/proc/self/fd/" + n, "/dev/fd/" + n}) {
    SCOPED_TRACE(path);
    OutputFile f;
    const OutputOpenResult r = Open(f, path, 1000);
    ASSERT_TRUE(r.ok()) << r.error_number;
    EXPECT_FALSE(f.positional());
    WriteAll(f.fd(), "DB 1");
    EXPECT_EQ(f.Commit(), 0);
    char got[8] = {};
    EXPECT_EQ(read(ends[0], got, sizeof got), 4);
    EXPECT_STREQ(got, "DB 1");
  }
  close(ends[0]);
  close(ends[1]);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"in.bin"}));
}

// `terevox in /dev/stdout >> log`: a name for a descriptor the program
// holds open for writing is written through it, at its offset, never
// replaced; one open only for reading names the file, replaced as usual.
TEST_F(Output, ANameForAnOpenDescriptorIsWrittenThroughIt) {
  struct Case {
    const char* how;
    int flags;
    const char* prefix;  // the name up to the number
    const char* after;   // out.asm once "new" is committed
  };
  const Case cases[] = {
      {"appending", O_WRONLY | O_APPEND, "/proc/self/fd/", "old listing\nnew"},
      {"appending", O_WRONLY | O_APPEND, "/dev/fd/", "old listing\nnew"},
      {"appending, read too", O_RDWR | O_APPEND, "/proc/self/fd/", "old listing\nnew"},
      {"in place", O_WRONLY, "/dev/fd/", "new listing\n"},
      {"read only", O_RDONLY, "/dev/fd/", "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + c.prefix);
    WriteFile(out, "old listing\n");
    const int fd = open(out.c_str(), c.flags | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    OutputFile f;
    ASSERT_TRUE(Open(f, c.prefix + std::to_string(fd)).ok());
    const bool direct = (c.flags & O_ACCMODE) != O_RDONLY;
    EXPECT_EQ(f.positional(), !direct);
    if (direct) {
      EXPECT_EQ(f.fd(), fd);
    }
    WriteAll(f.fd(), "new");
    EXPECT_EQ(f.Commit(), 0);
    EXPECT_EQ(ReadFile(out), c.after);
    EXPECT_EQ(fcntl(fd, F_GETFD), FD_CLOEXEC) << "the descriptor is the caller's to close";
    close(fd);
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"in.bin", "out.asm"}));
  }
  // Written through, the input is still refused.
  const int same = open(in.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  OutputFile f;
  EXPECT_EQ(Open(f, "/proc/self/fd/" + std::to_string(same)).status, OutputOpenResult::kSameFile);
  close(same);
}

TEST_F(Output, AClosedDescriptorIsReportedAsSuch) {
  OutputFile f;
  const int fd = open(out.c_str(), O_WRONLY | O_CREAT, 0600);
  close(fd);
  EXPECT_EQ(f.Adopt(fd, input.st_dev, input.st_ino).error_number, EBADF);
  const int same = open(in.c_str(), O_WRONLY);
  EXPECT_EQ(f.Adopt(same, input.st_dev, input.st_ino).status, OutputOpenResult::kSameFile);
  close(same);
}

// In a child: the signal is held while the run cleans up, then ends the
// process; an ignored one (nohup's SIGHUP) never stops the run.
TEST(EndingSignalHold, HoldsTheSignalUntilResentAndPassesIgnoredOnes) {
  struct Case {
    int sig;
    bool ignored;
  };
  for (const Case c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGHUP, true}}) {
    SCOPED_TRACE(c.sig);
    const pid_t pid = fork();
    if (pid == 0) {
      signal(c.sig, c.ignored ? SIG_IGN : SIG_DFL);
      EndingSignalHold hold;
      kill(getpid(), c.sig);
      // The parent can't see a gtest failure in the child, so the exit status carries the result:
      // 3 for a wrong Arrived, 0 when Resend returns. SIGTERM and SIGINT must not get as far as 0,
      // since Resend has to end the process.
      if (hold.Arrived() != (c.ignored ? 0 : c.sig)) _exit(3);
      hold.Resend();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
    }
  }
}

// The hold begins before the temporary file exists, so a signal can never
// find it unheld; an output written directly (a FIFO whose open may wait)
// and a temporary file that cannot be made get none.
TEST_F(Output, TheSignalsAreHeldBeforeTheTemporaryFileIsCreated) {
  auto term_blocked = [] {
    sigset_t now;
    pthread_sigmask(SIG_SETMASK, nullptr, &now);
    return sigismember(&now, SIGTERM) == 1;
  };
  ASSERT_FALSE(term_blocked());
  struct Case {
    std::string path;
    bool held;
  };
  const Case cases[] = {
      {out, true},
      {"/dev/null", false},
      {std::string(dir / "no-such-dir") + "/out.asm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::optional<EndingSignalHold> hold;
    {
      OutputFile f;
      f.Open(c.path, input.st_dev, input.st_ino, 10, {.hold = &hold});
      EXPECT_EQ(hold.has_value(), c.held);
      EXPECT_EQ(f.positional(), c.held);
      EXPECT_EQ(term_blocked(), c.held);
    }
    hold.reset();
    EXPECT_FALSE(term_blocked());
  }
}

// A file system that gives no sizes at all (procfs, sysfs, a FUSE file
// system without statfs: every count 0) has unknown room, not none, so it
// refuses no listing for want of space.
TEST(FreeSpace, UnknownWhereTheFileSystemGivesNoSizes) {
  EXPECT_EQ(FreeSpace("/proc"), UINT64_MAX);
  EXPECT_EQ(FreeSpace("/no/such/directory"), UINT64_MAX);
  ScratchDir dir;
  EXPECT_LT(FreeSpace(dir.path()), UINT64_MAX);
}

TEST(SizeText, PicksTheLargestUnit) {
  struct Case {
    uint64_t bytes;
    const char* text;
  };
  // 40000000000000000 / 2^50 is 35.53, shown as 35.5; UINT64_MAX is just under 16 EiB and rounds
  // up to 16.0. 1023 and 1024 are the two sides of the first unit change.
  const Case cases[] = {{0, "0 B"},
                        {1023, "1023 B"},
                        {1024, "1.0 KiB"},
                        {uint64_t{12} << 30, "12.0 GiB"},
                        {40000000000000000ull, "35.5 PiB"},
                        {UINT64_MAX, "16.0 EiB"}};
  for (const Case& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace terevox
