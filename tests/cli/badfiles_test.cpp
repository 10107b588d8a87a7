// Bad files through the command line: devices, links back to the input, long
// and odd names, empty inputs, an input deleted while it is listed. Each case
// gets its clear error or its correct listing, and nothing in the scratch
// directory but the named output ever changes.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "cli/options.h"
#include "support/run_terevox.h"
#include "support/listing.h"
#include "support/scratch.h"
#include "support/tree.h"

namespace terevox {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// ---------------------------------------------------------------- batch --

TEST(BadFilesBatch, EachCaseGetsItsErrorOrItsListingAndNothingElseChanges) {
  ScratchDir scratch, logs;
  const fs::path& d = scratch.path();
  auto at = [&](const std::string& name) { return scratch / name; };
  const std::string pic = at("pic.raw");
  WriteFile(pic, Counting(50));
  WriteFile(at("empty.bin"), "");
  // Paths of exactly 58 characters (the screen's field) and of more than
  // 139 bytes (the screen's name variables).
  const size_t room = 58 - (d.string().size() + 1) - 4;
  const std::string in58 = at(std::string(room, 'i') + ".raw"), out58 = at(std::string(room, 'o') + ".asm");
  ASSERT_EQ(in58.size(), 58u);
  WriteFile(in58, Counting(16));
  fs::create_directory(at(std::string(100, 'd')));
  const std::string in_long = at(std::string(100, 'd') + "/" + std::string(60, 'f') + ".raw");
  const std::string out_long = at(std::string(100, 'd') + "/" + std::string(60, 'g') + ".asm");
  ASSERT_GT(in_long.size(), 139u);
  WriteFile(in_long, Counting(33));
  const std::string too_long_in = at(std::string(300, 'x')), too_long_out = at(std::string(300, 'y') + ".asm");
  WriteFile(at("a\nDB 1\r\x1a.raw"), Counting(3));
  fs::create_symlink(pic, at("alias.raw"));
  fs::create_symlink(at("alias.raw"), at("alias2.raw"));
  fs::create_symlink(d, at("linkdir"));

  struct Case {
    std::string what;
    std::string input, output;
    std::string err;      // the whole of stderr; "" for a run that succeeds
    std::string content;  // a successful run: the bytes its listing shows
    std::vector<std::string> options = {};
    std::string shown = "";  // the name line's name when not the input as given
  };
  const std::vector<Case> cases = {
      {"input /dev/null", "/dev/null", at("a.asm"), "terevox: cannot read '/dev/null': not a regular file\n", ""},
      {"input /dev/zero, endless", "/dev/zero", at("a.asm"),
       "terevox: cannot read '/dev/zero': not a regular file\n", ""},
      {"paths of 58 characters", in58, out58, "", Counting(16)},
      {"paths longer than 139 bytes", in_long, out_long, "", Counting(33)},
      {"input name longer than the file system takes", too_long_in, at("a.asm"),
       "terevox: cannot open '" + too_long_in + "': File name too long\n", ""},
      {"output name longer than the file system takes", pic, too_long_out,
       "terevox: cannot create '" + too_long_out + "': File name too long\n", ""},
      {"output with blanks, quotes and a dollar", pic, at("my out 'q' \"x\" $HOME.asm"), "", Counting(50)},
      {"output with non-ASCII letters", pic, at("gr\xC3\xB6\xC3\x9F" "e.asm"), "", Counting(50)},
      {"empty input in block mode", at("empty.bin"), at("a.asm"), "", "",
       {"-m", "block", "--blocksize-x=3", "--blocksize-y=2", "--blocknumber-x=2", "--blocknumber-y=1"}},
      // A line end in the name would end the comment line and put the rest
      // of the name into the listing as source text.
      {"input name with a line feed, a carriage return and Ctrl+Z", at("a\nDB 1\r\x1a.raw"), at("a.asm"), "",
       Counting(3), {}, at("a?DB 1??.raw")},
      {"input a link to the output", at("alias.raw"), pic,
       "terevox: '" + at("alias.raw") + "' and '" + pic + "' are the same file\n", ""},
      {"output a link to a link to the input", pic, at("alias2.raw"),
       "terevox: '" + pic + "' and '" + at("alias2.raw") + "' are the same file\n", ""},
      {"output the input through a linked directory", pic, at("linkdir/pic.raw"),
       "terevox: '" + pic + "' and '" + at("linkdir/pic.raw") + "' are the same file\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.options;
    args.push_back(c.input);
    args.push_back(c.output);
    const Tree before = Snapshot(d);
    const Outcome r = RunTerevox(args, logs.path(), "/dev/null");
    const Tree after = Snapshot(d);
    if (c.err.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      const ParsedCommandLine cmd = ParseCommandLine(std::vector<std::string_view>(args.begin(), args.end()));
      EXPECT_EQ(ReadFile(c.output), Listing(cmd.options, c.content, c.shown.empty() ? c.input : c.shown, {3, 5, 2024}));
      EXPECT_EQ(Changed(before, after, fs::path(c.output).lexically_relative(d).string()),
                std::vector<std::string>{});
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(Changed(before, after), std::vector<std::string>{}) << "a failed run changes no file";
    }
  }
}

// Once the program has opened its input, deleting it or taking away the
// permission to read it changes nothing: the listing is that of the file as
// it was accepted. The output is a FIFO the test reads, so the change is made
// while the program is known to be writing the listing.
TEST(BadFilesBatch, InputDeletedOrMadeUnreadableWhileTheListingIsWritten) {
  const std::string content = Counting(1 << 21);  // a listing far larger than any buffer on the way
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
  };
  const Case cases[] = {
      {"deleted", [](const std::string& in) { fs::remove(in); }},
      {"made unreadable", [](const std::string& in) { chmod(in.c_str(), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch, logs;
    chmod(scratch.path().c_str(), 0755);
    const std::string in = scratch / "pic.raw", fifo = scratch / "listing";
    WriteFile(in, content);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    GiveToNobody(scratch.path());
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    const std::string err_file = logs / "stderr";
    const pid_t pid = fork();
    if (pid == 0) {
      const int o = open("/dev/null", O_WRONLY);
      const int e = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      dup2(o, 1);
      dup2(e, 2);
      close(reader);
      if (!BecomeNobody()) _exit(126);
      if (access(TEREVOX_BINARY, X_OK) != 0) _exit(kCannotBecomeNobody);
      setenv("SOURCE_DATE_EPOCH", "1709640000", 1);
      execl(TEREVOX_BINARY, TEREVOX_BINARY, "--", in.c_str(), fifo.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The first bytes of the listing: both files are open now.
    pollfd pf{reader, POLLIN, 0};
    const int ready = poll(&pf, 1, 20000);
    int status = 0;
    if (ready != 1) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      close(reader);
      if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotBecomeNobody)
        GTEST_SKIP() << "the user nobody cannot run the built binary here";
      FAIL() << "no listing arrived: " << ReadFile(err_file);
    }
    char first[16];
    const ssize_t n = read(reader, first, sizeof first);
    ASSERT_GT(n, 0);
    c.change(in);
    fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
    const std::string got = std::string(first, static_cast<size_t>(n)) + ReadAll(reader);
    close(reader);
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(err_file);
    EXPECT_EQ(ReadFile(err_file), "");
    const std::string expected = Listing(Defaults(), content, in, {3, 5, 2024});
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the listing differs from that of the accepted input";
  }
}

}  // namespace
}  // namespace terevox
