// A failed, killed or odd run of the command line never costs a file: the
// old output survives a full disk, a signal and a refusal, with no temporary
// file left; pipes, FIFOs, a closed or full standard output and a bad
// SOURCE_DATE_EPOCH end as the conventions ask.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/listing.h"
#include "support/scratch.h"
#include "support/tree.h"

namespace terevox {
namespace {

using namespace testing_support;

struct Ended {
  int status = -1;  // exit status, or -1
  int signal = 0;   // the signal that ended it, or 0
  std::string err;
};

// Runs the binary with `args`; `in_child` runs in the child before the exec
// (limits, signal dispositions, descriptors), `meanwhile` in the parent while
// the child runs.
Ended Spawn(const std::vector<std::string>& args, const ScratchDir& logs, const std::function<void()>& in_child = {},
            const std::function<void(pid_t)>& meanwhile = {}, const char* epoch = "1709640000") {
  const std::string err_file = logs / ".stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int e = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(e, 2);
    close(e);
    if (epoch != nullptr) setenv("SOURCE_DATE_EPOCH", epoch, 1);
    if (in_child) in_child();
    std::vector<char*> argv{const_cast<char*>(TEREVOX_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TEREVOX_BINARY, argv.data());
    _exit(127);
  }
  if (meanwhile) meanwhile(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  Ended r;
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.err = ReadFile(err_file);
  std::filesystem::remove(err_file);
  return r;
}

std::set<std::string> Names(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
  return names;
}

// The listing that Options{} describes.
const std::vector<std::string> kPlain = {"--no-filesize", "--no-date", "--no-filename", "--no-label"};
std::vector<std::string> Plain(std::vector<std::string> operands) {
  std::vector<std::string> args = kPlain;
  args.insert(args.end(), operands.begin(), operands.end());
  return args;
}

// Block options whose listing is about 3.6 GB from a tiny input: a run
// that lasts long enough to be stopped.
const std::vector<std::string> kLongRun = {"--mode=block", "--blocksize-x=300", "--blocksize-y=300",
                                           "--blocknumber-x=100", "--blocknumber-y=100"};

// A preview of about 240 million pixels: a PNG that takes seconds to write.
const std::vector<std::string> kLongPreview = {"--mode=block", "--maxsize=8000", "--blocksize-y=300",
                                               "--blocknumber-y=100"};

// Waits until the run has made its temporary file (at most 20 s on), then
// does `then`.
void OnceTheTemporaryFileIsThere(pid_t pid, const std::function<void()>& then) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  auto made = [&] {  // one of its descriptors is open on the temporary file
    std::error_code e;
    for (const auto& f : std::filesystem::directory_iterator(fds, e))
      if (std::filesystem::read_symlink(f.path(), e).filename().string().rfind(".terevox-", 0) == 0) return true;
    return false;
  };
  while (!made() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  then();
}

// Sends `signal` once the run has made its temporary file.
std::function<void(pid_t)> KillOnceTheTemporaryFileIsThere(int signal) {
  return [signal](pid_t pid) { OnceTheTemporaryFileIsThere(pid, [&] { kill(pid, signal); }); };
}

// An input of 128 MiB (a hole) that is cut to 64 KiB once the run has made
// its temporary file: it ends long before the size taken at the start.
constexpr off_t kShrinkingFrom = off_t{128} << 20;
std::function<void(pid_t)> ShrinkOnceTheTemporaryFileIsThere(const std::string& input) {
  return [input](pid_t pid) {
    OnceTheTemporaryFileIsThere(pid, [&] { EXPECT_EQ(truncate(input.c_str(), 64 << 10), 0); });
  };
}

TEST(NothingLost, TheOldOutputSurvivesEveryFailedRun) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string input;  // "" = the 64 KiB scratch input
    std::function<void()> in_child;
    std::function<void(pid_t)> meanwhile;
    int status;
    int signal;
    std::string message;  // part of the one line on stderr
    bool preview = false;  // OUT is the --preview target, not the listing
    bool decode = false;   // --decode into OUT; the scratch input a listing:
    std::string listing = "";  // this one, or "" for one comment line of 64 GiB
    // Nonzero: the file size limit (ulimit -f) this many bytes short of
    // the whole output, in the part that the calling thread writes.
    uint64_t limit_short_by = 0;
    // The scratch input is of kShrinkingFrom bytes and shrinks during the run.
    bool shrinking = false;
  };
  std::string bytes_listing;  // 160 KB of bytes
  for (int k = 0; k < 20000; ++k) bytes_listing += "  DB 1,2,3,4,5,6,7,8\n";
  const std::vector<Case> cases = {
      {"full disk (ulimit -f, SIGXFSZ ignored)", {}, "",
       [] {
         signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{100 << 10, 100 << 10};
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       {}, 1, 0, "error writing 'OUT': File too large"},
      {"full disk, SIGXFSZ at its default", {}, "",
       [] {
         const rlimit limit{100 << 10, 100 << 10};
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       {}, 1, 0, "error writing 'OUT': File too large"},
      {"no room on the file system",
       {"--mode=block", "--blocksize-x=9999", "--blocksize-y=9999", "--blocknumber-x=9999", "--blocknumber-y=9999",
        "--maxsize=9999"},
       "", {}, {}, 1, 0, "'OUT' needs 35.5 PiB, "},
      {"SIGTERM during the run", kLongRun, "", {},
       [](pid_t pid) {
         std::this_thread::sleep_for(std::chrono::milliseconds(150));
         kill(pid, SIGTERM);
       },
       -1, SIGTERM, ""},
      {"SIGINT during the run", kLongRun, "", {},
       [](pid_t pid) {
         std::this_thread::sleep_for(std::chrono::milliseconds(150));
         kill(pid, SIGINT);
       },
       -1, SIGINT, ""},
      {"an input that is shorter than its size", {}, "", {}, {}, 1, 0,
       " bytes during the run; 'OUT' was not written", false, false, "", 0, true},
      {"SIGTERM while the preview is written", kLongPreview, "", {}, KillOnceTheTemporaryFileIsThere(SIGTERM), -1,
       SIGTERM, "", true},
      {"SIGINT while the preview is written", kLongPreview, "", {}, KillOnceTheTemporaryFileIsThere(SIGINT), -1,
       SIGINT, "", true},
      {"SIGTERM while --decode reads a long listing", {"--decode"}, "", {}, KillOnceTheTemporaryFileIsThere(SIGTERM),
       -1, SIGTERM, "", false, true},
      {"SIGINT while --decode waits for more of its listing on a pipe", {"--decode"}, "-",
       [] {  // the child holds the pipe's other end itself: the listing never ends
         int ends[2];
         if (pipe(ends) != 0 || write(ends[1], "db 1\n", 5) != 5) _exit(126);
         dup2(ends[0], STDIN_FILENO);
       },
       KillOnceTheTemporaryFileIsThere(SIGINT), -1, SIGINT, "", false, true},
      {"--decode past the file size limit, SIGXFSZ at its default", {"--decode"}, "",
       [] {
         const rlimit limit{100 << 10, 100 << 10};
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       {}, 1, 0, "error writing 'OUT': File too large", false, true, bytes_listing},
      {"the file size limit in the listing's last line, several workers", {"--jobs=4"}, "", {}, {}, 1, 0,
       "error writing 'OUT': File too large", false, false, "", 10},
      {"the file size limit in the last line of a listing of one buffer", {"--jobs=1", "--length=1000"}, "", {}, {},
       1, 0, "error writing 'OUT': File too large", false, false, "", 10},
      {"the file size limit in the preview's last bytes", {"--mode=block"}, "", {}, {}, 1, 0,
       "error writing 'OUT': File too large", true, false, "", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    // The long run is refused up front where its listing has no room; that
    // refusal is a case of its own, so such a disk only skips these cases.
    if (c.options == kLongRun && std::filesystem::space(dir.path()).available < (uint64_t{4} << 30)) {
      std::printf("skipped: %s needs 4 GiB free in the scratch directory\n", c.what);
      continue;
    }
    const std::string in = dir.Make("in.bin", Counting(64 << 10));
    const std::string out = dir.Make("out.asm", "the old listing");
    chmod(out.c_str(), 0640);
    if (c.decode && !c.listing.empty()) dir.Make("in.bin", c.listing);
    if (c.decode && c.listing.empty()) {
      // One comment line of 64 GiB, nearly all of it a hole: seconds of
      // reading that take no room.
      dir.Make("in.bin", "; ");
      ASSERT_EQ(truncate(in.c_str(), off_t{64} << 30), 0);
    }
    std::vector<std::string> args = c.options;
    if (c.preview) args.push_back("--preview=" + out);
    args.push_back(c.input.empty() ? in : c.input);
    if (!c.preview) args.push_back(out);
    std::function<void()> in_child = c.in_child;
    if (c.limit_short_by != 0) {
      // The whole output's size, from a run without the limit.
      std::vector<std::string> once = args;
      const std::string whole = dir / "whole.out";
      for (std::string& a : once)
        if (a == out) a = whole;
        else if (a == "--preview=" + out) a = "--preview=" + whole;
      ASSERT_EQ(Spawn(once, dir).status, 0);
      const rlim_t limit = std::filesystem::file_size(whole) - c.limit_short_by;
      std::filesystem::remove(whole);
      in_child = [limit] {
        const rlimit l{limit, limit};
        setrlimit(RLIMIT_FSIZE, &l);
      };
    }
    std::function<void(pid_t)> meanwhile = c.meanwhile;
    if (c.shrinking) {
      ASSERT_EQ(truncate(in.c_str(), kShrinkingFrom), 0);
      meanwhile = ShrinkOnceTheTemporaryFileIsThere(in);
    }
    const Ended r = Spawn(args, dir, in_child, meanwhile);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.signal, c.signal);
    std::string message = c.message;
    if (const size_t at = message.find("OUT"); at != std::string::npos) message.replace(at, 3, out);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(out), "the old listing");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"in.bin", "out.asm"}));
  }
}

// An output that may be written in a directory that may not be written to
// takes no temporary file: written in place, a failed, cut or killed run
// would leave a fragment of it. Every front end refuses it before anything
// is touched. Run as the user nobody when the tests run as root.
TEST(NothingLost, AnOutputInALockedDirectoryIsNeverWrittenInPlace) {
  std::string bad_listing = " DB 1\n DB :\n";
  for (int k = 0; k < 20000; ++k) bad_listing += "  DB 1,2,3,4,5,6,7,8\n";
  const auto file_limit = [] {
    const rlimit limit{100 << 10, 100 << 10};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const auto term_soon = [](pid_t pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    kill(pid, SIGTERM);
  };
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::function<void()> in_child;
    std::function<void(pid_t)> meanwhile;
    std::string listing{};  // --decode of this listing; "" lists the bytes
    bool preview = false;
  };
  const std::vector<Case> cases = {
      {"listing past ulimit -f", {}, file_limit, {}},
      {"listing stopped by SIGTERM", kLongRun, {}, term_soon},
      {"--decode of a listing with an error on line 2", {"--decode"}, {}, {}, bad_listing},
      {"--decode past ulimit -f", {"--decode"}, file_limit, {}, bad_listing.substr(12)},
      {"preview PNG stopped by SIGTERM", kLongPreview, {}, term_soon, "", true},
      {"preview PNG past ulimit -f", {"--mode=block"}, file_limit, {}, "", true},
  };
  ScratchDir logs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    chmod(scratch.path().c_str(), 0755);
    const std::string dir = scratch / "locked";
    std::filesystem::create_directory(dir);
    const std::string in = scratch.Make("locked/in.bin", c.listing.empty() ? Counting(1 << 20) : c.listing);
    const std::string out = scratch.Make("locked/out.asm", "the old output");
    GiveToNobody(dir);
    chmod(dir.c_str(), 0555);
    std::vector<std::string> args = c.options;
    if (c.preview) args.push_back("--preview=" + out);
    args.push_back(in);
    if (!c.preview) args.push_back(out);
    const Ended r = Spawn(
        args, logs,
        [&] {
          if (!BecomeNobody() || access(TEREVOX_BINARY, X_OK) != 0) _exit(kCannotBecomeNobody);
          if (c.in_child) c.in_child();
        },
        c.meanwhile);
    if (r.status == kCannotBecomeNobody) GTEST_SKIP() << "the user nobody cannot run the built binary here";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.err, "terevox: cannot replace '" + out + "': no temporary file can be made in its directory '" + dir +
                         "': Permission denied\n");
    const std::string kept = ReadFile(out);
    EXPECT_TRUE(kept == "the old output") << kept.size() << " bytes";
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"in.bin", "out.asm"}));
  }
}

// An input that ends before its size: a file output is left as it was (the
// case above), while a listing that went out directly was padded, and each
// message says which.
TEST(NothingLost, AShrunkInputsListingOnStandardOutputIsPadded) {
  ScratchDir dir;
  const std::string in = dir / "in.bin", got = dir / "got.asm", whole = dir / "whole.asm";
  WriteFile(in, "");
  ASSERT_EQ(truncate(in.c_str(), off_t{32} << 20), 0);
  ASSERT_EQ(Spawn(Plain({in, whole}), dir).status, 0);  // what the run pads to: the input was all zeros
  WriteFile(got, "");
  const Ended r = Spawn(
      Plain({"--jobs=1", in, "-"}), dir,
      [&] {
        const int fd = open(got.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
      },
      [&](pid_t) {  // cut once the listing has begun
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::error_code e;
        while ((std::filesystem::file_size(got, e) == 0 || e) && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(truncate(in.c_str(), 64 << 10), 0);
      });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("shrank by "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" bytes during the run; padded with zeros\n"), std::string::npos) << r.err;
  EXPECT_EQ(std::filesystem::file_size(got), std::filesystem::file_size(whole));
}

TEST(NothingLost, AFreshOutputIsOnlyCreatedByASuccessfulRun) {
  ScratchDir dir;
  const std::string in = dir.Make("in.bin", Counting(64 << 10));
  const Ended refused = Spawn({"--mode=block", "--blocksize-x=9999", "--blocksize-y=9999", "--blocknumber-x=9999",
                               "--blocknumber-y=9999", in, dir / "new.asm"},
                              dir);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(Names(dir), (std::set<std::string>{"in.bin"}));

  const Ended done = Spawn(Plain({in, dir / "new.asm"}), dir);
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(ReadFile(dir / "new.asm"), Listing(Options{}.Record(), Counting(64 << 10)));
}

// Makes every new thread fail as a process limit or a pids cgroup would:
// clone with CLONE_THREAD gets EAGAIN, clone3 (whose flags a filter cannot
// see) ENOSYS, so that the C library falls back to clone. False where
// seccomp is not available.
bool RefuseThreads() {
  constexpr uint32_t kArch =
#if defined(__x86_64__)
      AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
      AUDIT_ARCH_AARCH64;
#else
      0;
#endif
  if (kArch == 0) return false;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Without a thread to spare the run writes on its own thread instead of
// aborting (and after the output was cut, as it once did).
TEST(NothingLost, ARunWithoutThreadsStillWritesTheListing) {
  ScratchDir dir;
  const std::string in = dir.Make("in.bin", Counting(256 << 10));
  const std::string out = dir.Make("out.asm", "the old listing");
  const Ended r = Spawn(Plain({in, out}), dir, [] {
    if (!RefuseThreads()) _exit(125);
  });
  if (r.status == 125) GTEST_SKIP() << "no seccomp here";
  ASSERT_EQ(r.status, 0) << r.err << " signal " << r.signal;
  EXPECT_EQ(ReadFile(out), Listing(Options{}.Record(), Counting(256 << 10)));
}

// --jobs picks the writer, never the listing.
TEST(NothingLost, EveryWorkerCountWritesTheSameListing) {
  ScratchDir dir;
  const std::string bytes = Counting(3 << 20);
  const std::string in = dir.Make("in.bin", bytes);
  const std::string want = Listing(Options{}.Record(), bytes);
  for (const char* jobs : {"--jobs=1", "--jobs=2", "--jobs=8"}) {
    std::vector<std::string> args = Plain({in, dir / "out.asm"});
    args.insert(args.begin(), jobs);
    const Ended r = Spawn(args, dir);
    EXPECT_EQ(r.status, 0) << jobs << r.err;
    EXPECT_TRUE(ReadFile(dir / "out.asm") == want) << jobs;
  }
}

// A reader that goes away ends the run by SIGPIPE, as it ends cat, however
// long the listing; a FIFO waits for its reader.
TEST(NothingLost, PipesAndFifos) {
  ScratchDir dir;
  for (const size_t size : {size_t{100}, size_t{4} << 20}) {
    SCOPED_TRACE(size);
    const std::string in = dir.Make("in.bin", Counting(size));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The reader is gone before the first byte: closed before the run
    // starts, so that a small listing cannot fill the pipe first.
    close(fds[0]);
    const Ended r = Spawn(
        {in, "-"}, dir,
        [&] {
          dup2(fds[1], 1);
          close(fds[1]);
          signal(SIGPIPE, SIG_DFL);
        },
        [&](pid_t) { close(fds[1]); });
    EXPECT_EQ(r.signal, SIGPIPE);
    EXPECT_EQ(r.err, "");
  }

  const std::string in = dir.Make("in.bin", Counting(1000));
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  const Ended r = Spawn(Plain({in, fifo}), dir, {}, [&](pid_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // it waits, it does not fail
    // Non-blocking, so that a run that never opens the FIFO fails the test
    // instead of hanging it.
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool opened = false;
    while (std::chrono::steady_clock::now() < deadline) {
      char buf[4096];
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n)), opened = true;
      else if (n == 0 && opened) break;
      else std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    close(fd);
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(got, Listing(Options{}.Record(), Counting(1000)));
}

// --progress keeps one line on a terminal up to date and ends it; without a
// terminal, or without the option, a run is silent (every other test here).
TEST(NothingLost, ProgressOnATerminal) {
  ScratchDir dir;
  const std::string in = dir / "sparse.bin";
  {
    const int fd = open(in.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_EQ(ftruncate(fd, off_t{64} << 20), 0);
    close(fd);
  }
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no pseudo-terminal";
  // The listing goes into a pipe drained slowly at first, so that the run
  // lasts well past the 200 ms before the line is first drawn, however fast
  // the machine formats.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const Ended r = Spawn(
      {"--progress", in, "-"}, dir,
      [&] {
        dup2(slave, 2);
        dup2(pipe_fds[1], 1);
      },
      [&](pid_t) {
        close(slave);
        close(pipe_fds[1]);
        std::vector<char> sink(1 << 16);
        for (int k = 0; read(pipe_fds[0], sink.data(), sink.size()) > 0;)
          if (k++ < 10) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        close(pipe_fds[0]);
      });
  std::string shown;
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) shown.append(buf, static_cast<size_t>(n));
  close(master);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(shown.find('\r'), std::string::npos) << shown;
  EXPECT_NE(shown.find("% "), std::string::npos) << shown;
  EXPECT_NE(shown.find("/s "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
  EXPECT_EQ(shown.back(), '\n') << shown;
}

TEST(NothingLost, StandardOutputThatCannotBeWritten) {
  ScratchDir dir;
  const std::string in = dir.Make("in.bin", "abc");
  struct Case {
    std::vector<std::string> args;
    std::function<void()> in_child;
    std::string err;
  };
  auto full = [] {
    const int f = open("/dev/full", O_WRONLY);
    dup2(f, 1);
    close(f);
  };
  auto closed = [] { close(1); };
  const std::vector<Case> cases = {
      {{"--help"}, full, "terevox: write error: No space left on device\n"},
      {{"--version"}, full, "terevox: write error: No space left on device\n"},
      {{"--help"}, closed, "terevox: write error: Bad file descriptor\n"},
      {{in, "-"}, closed, "terevox: standard output: Bad file descriptor\n"},
      {{in, "-"}, full, "terevox: error writing standard output: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.err);
    const Ended r = Spawn(c.args, dir, c.in_child);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(NothingLost, ABadSourceDateEpochIsAUsageError) {
  ScratchDir dir;
  const std::string in = dir.Make("in.bin", "abc");
  const std::string out = dir / "out.asm";
  for (const char* epoch : {"yesterday", "-1", "1.5", " 1", "99999999999999999999999", "253402300800"}) {
    SCOPED_TRACE(epoch);
    const Ended r = Spawn({in, out}, dir, {}, {}, epoch);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("terevox: SOURCE_DATE_EPOCH '") + epoch + "' is not a number of seconds from 1970 to the end of 9999\nTry 'terevox --help'.\n");
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  for (const char* epoch : {"0", "1709640000", "253402300799"}) EXPECT_EQ(Spawn({in, out}, dir, {}, {}, epoch).status, 0) << epoch;
}

// C1 controls in a message could drive the terminal as C0 ones do: each
// shows as "?", in either form; other characters pass.
TEST(NothingLost, MessagesShowControlCharactersAsQuestionMarks) {
  ScratchDir dir;
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"a\x1b[2Jb", "a?[2Jb"},
      {"a\xC2\x85" "b", "a?b"},          // U+0085 in UTF-8
      {"a\x9B" "31mb", "a?31mb"},        // a raw CSI byte
      {"a\xC2\xA0" "b\xE2\x82\xAC", "a\xC2\xA0" "b\xE2\x82\xAC"},  // U+00A0, U+20AC stay
      {"a\xE0\x80\x85" "b", "a\xE0??b"},  // an overlong form is raw bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const Ended r = Spawn({dir / c.name, dir / "out.asm"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "terevox: cannot open '" + (dir / c.shown) + "': No such file or directory\n");
  }
}

}  // namespace
}  // namespace terevox
