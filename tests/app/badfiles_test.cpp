// Bad files through the screen (file windows and F2): devices, links back to
// the input, long and odd names, files that change after they were accepted.
// Each case gets its clear error or its correct listing, and nothing in the
// scratch directory but the named output ever changes.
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

#include "support/run_terevox.h"
#include "support/app.h"
#include "support/listing.h"
#include "support/scratch.h"
#include "support/tree.h"

namespace terevox {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// --------------------------------------------------------------- screen --

// One session of the full-screen program: keys scripted from start-up to
// F10, every error box recorded as "message extcode: ...".
struct Session : App {
  std::vector<std::string> boxes;
  std::function<void()> before_run;  // just before F2 is read
  size_t f2_at = SIZE_MAX, keys = 0;

  Session() {
    p.before_key = [this](uint16_t) {
      if (keys++ == f2_at && before_run) before_run();
      if (scr.GetActivePage() == 0 || ShownText(27, 13, 6) != "ERROR:") return;
      std::string message = ShownText(27, 13, 26);
      message.erase(message.find_last_not_of(' ') + 1);
      boxes.push_back(message + " " + ShownText(27, 14, 26));
    };
  }
  // F3 or F4, the name, Enter; then Enter and Esc, which dismiss the error
  // box and close the window of a refused name and do nothing otherwise.
  void Choose(uint16_t window, const std::string& typed) {
    App::Choose(window, typed);
    p.Press({KEY_ENTER, KEY_ESC});
  }
  // F2, and Enter for the box of a failed run.
  void Convert() {
    f2_at = p.script.size();
    p.Press({KEY_F2, KEY_ENTER});
  }
  // Start-up, the keys so far, F10: the exit status, -1 when the keys ran out.
  int Run() {
    p.Press(KEY_F10);
    return App::Run();
  }
};

class BadFilesScreen : public ::testing::Test {
 protected:
  ScratchDir scratch;
  void SetUp() override { setenv("SOURCE_DATE_EPOCH", "1709640000", 1); }
  void TearDown() override { unsetenv("SOURCE_DATE_EPOCH"); }
  std::string At(const std::string& name) const { return scratch / name; }
};

// Names typed into the windows, converted with F2.
TEST_F(BadFilesScreen, NamesTypedIntoTheWindows) {
  const fs::path& d = scratch.path();
  WriteFile(At("empty.bin"), "");
  WriteFile(At("my pic 'q' \"x\".raw"), Counting(30));
  WriteFile(At("\xC3\xA4rger \xC3\xBC" "ber.raw"), Counting(20));  // typed in code page 437 below
  const size_t room = 58 - (d.string().size() + 1) - 4;
  const std::string in58 = At(std::string(room, 'i') + ".raw");
  ASSERT_EQ(in58.size(), 58u);
  WriteFile(in58, Counting(16));
  // Longer than the field's 58 cells: it scrolls and keeps every character.
  const std::string in74 = At(std::string(room + 16, 'i') + ".raw");
  WriteFile(in74, Counting(18));
  // A home directory deep enough that "~/" names a path past 139 bytes.
  const std::string home = At(std::string(90, 'h') + "/" + std::string(40, 'h'));
  fs::create_directories(home);
  WriteFile(home + "/data.raw", Counting(5));
  WriteFile(At("target.asm"), "old listing");
  fs::create_symlink(At("target.asm"), At("alias.raw"));

  struct Case {
    std::string what;
    std::string input, output;  // as typed
    std::string input_file, output_file;  // the files they name
    std::vector<std::string> boxes;
    std::string output_after;  // the output's content; "listing": the listing of the input
    std::string input_size;    // row 6 of the main screen
    bool output_first = false;
    std::string home_dir = "";
  };
  const std::string listing = "listing";
  const std::vector<Case> cases = {
      {"empty input", At("empty.bin"), At("e.asm"), At("empty.bin"), At("e.asm"), {}, listing, "0 byte"},
      {"blanks and quotes", At("my pic 'q' \"x\".raw"), At("my out 'q' \"x\".asm"), At("my pic 'q' \"x\".raw"),
       At("my out 'q' \"x\".asm"), {}, listing, "30 byte"},
      {"non-ASCII letters", At("\x84rger \x81" "ber.raw"), At("gr\x94\xE1" "e.asm"),
       At("\xC3\xA4rger \xC3\xBC" "ber.raw"), At("gr\xC3\xB6\xC3\x9F" "e.asm"), {}, listing, "20 byte"},
      {"58 characters", in58, At(std::string(room, 'o') + ".asm"), in58, At(std::string(room, 'o') + ".asm"), {},
       listing, "16 byte"},
      {"more than 58 typed: the field keeps them all", in74, At(std::string(room + 16, 'p') + ".asm"), in74,
       At(std::string(room + 16, 'p') + ".asm"), {}, listing, "18 byte"},
      {"~/ names past 139 bytes", "~/data.raw", "~/list.asm", home + "/data.raw", home + "/list.asm", {}, listing,
       "5 byte", false, home},
      {"output chosen first, then an input that links to it", At("alias.raw"), At("target.asm"), At("alias.raw"),
       At("target.asm"), {"ERROR: can't create file. extcode: 20h [0ah/02h/02h]"}, "old listing", "11 byte", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string input_content = ReadFile(c.input_file);
    const Tree before = Snapshot(d);
    const char* old_home = std::getenv("HOME");
    const std::string saved_home = old_home != nullptr ? old_home : "";
    if (!c.home_dir.empty()) setenv("HOME", c.home_dir.c_str(), 1);

    Session s;
    if (c.output_first) s.Choose(KEY_F4, c.output);
    s.Choose(KEY_F3, c.input);
    if (!c.output_first) s.Choose(KEY_F4, c.output);
    s.Convert();
    const int status = s.Run();
    if (!c.home_dir.empty()) old_home != nullptr ? setenv("HOME", saved_home.c_str(), 1) : unsetenv("HOME");

    EXPECT_EQ(status, 0);
    EXPECT_EQ(s.boxes, c.boxes);
    const std::string typed_kept = c.input;
    EXPECT_STREQ(s.t.st.Inputfile, typed_kept.c_str());
    const std::string out = ReadFile(c.output_file);
    if (c.output_after == listing) {
      EXPECT_EQ(out, Listing(Defaults(), input_content, typed_kept, {3, 5, 2024}));
      const std::string size = std::to_string(out.size()) + " byte";
      EXPECT_EQ(s.Text(0, 15, 10, 19), size + std::string(19 - size.size(), ' '));
    } else {
      EXPECT_EQ(out, c.output_after);
    }
    EXPECT_EQ(s.Text(0, 15, 6, 19), c.input_size + std::string(19 - c.input_size.size(), ' '));
    const std::string named = fs::path(c.output_file).lexically_relative(d).string();
    EXPECT_EQ(Changed(before, Snapshot(d), named), std::vector<std::string>{});
  }
}

// What a session run by the user nobody saw, sent back from its process.
struct ChildReport {
  bool ran = false;  // false: the process could not become that user
  std::vector<std::string> lines;
};

ChildReport InChild(const std::function<std::vector<std::string>()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (!BecomeNobody()) _exit(kCannotBecomeNobody);
    std::string text;
    try {
      for (const std::string& line : body()) text += line + "\n";
    } catch (...) {
      text = "the session threw\n";
    }
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  const std::string text = ReadAll(fds[0]);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ChildReport r;
  r.ran = !(WIFEXITED(status) && WEXITSTATUS(status) == kCannotBecomeNobody);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) r.lines.push_back(line);
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) && r.ran) r.lines.push_back("the session died");
  return r;
}

// Files that change or lose their permissions between the windows and F2,
// and an output directory the user may not write to. The session runs as
// the user nobody when the tests run as root, so that permissions apply.
TEST_F(BadFilesScreen, FilesChangedAfterTheyWereAccepted) {
  const fs::path& d = scratch.path();
  const std::string in = At("pic.raw"), out = At("outdir/out.asm");
  const std::string previous = "previous listing";
  struct Case {
    const char* what;
    std::function<void()> change;  // made just before F2
    std::vector<std::string> boxes;
    std::string output_after;  // "" with `output_gone`, or the expected content
    bool output_gone = false;
    bool esc_during_run = false;  // Esc typed ahead of the run, which cancels it
    size_t input_bytes = 17;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [] {}, {}, Listing(Defaults(), Counting(17), in, {3, 5, 2024})},
      {"input made unreadable", [&] { chmod(in.c_str(), 0); },
       {"ERROR: can't open file. extcode: 05h [03h/03h/02h]"}, previous},
      {"input replaced by a FIFO", [&] { fs::remove(in), mkfifo(in.c_str(), 0600); },
       {"ERROR: can't open file. extcode: 0fh [08h/03h/02h]"}, previous},
      {"input replaced by a link to a device", [&] { fs::remove(in), fs::create_symlink("/dev/zero", in); },
       {"ERROR: can't open file. extcode: 0fh [08h/03h/02h]"}, previous},
      {"output made read-only", [&] { chmod(out.c_str(), 0444); },
       {"ERROR: can't create file. extcode: 05h [03h/03h/02h]"}, previous},
      {"output removed and its directory made read-only",
       [&] { fs::remove(out), chmod(At("outdir").c_str(), 0555); },
       {"ERROR: can't create file. extcode: 05h [03h/03h/02h]"}, "", true},
      // Its directory takes no temporary file: written in place, a cancelled
      // or failed run would cost the old file, so the run is refused.
      {"output's directory made read-only", [&] { chmod(At("outdir").c_str(), 0555); },
       {"ERROR: can't create file. extcode: 05h [03h/03h/02h]"}, previous},
      {"output's directory made read-only, Esc during the run", [&] { chmod(At("outdir").c_str(), 0555); },
       {"ERROR: can't create file. extcode: 05h [03h/03h/02h]"}, previous, false, true, 4 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(in);
    fs::remove_all(At("outdir"));
    WriteFile(in, Counting(c.input_bytes));
    fs::create_directory(At("outdir"));
    WriteFile(At("other.txt"), "a bystander");
    chmod(d.c_str(), 0755);
    GiveToNobody(d);

    const ChildReport r = InChild([&] {
      std::vector<std::string> report;
      Session s;
      // Nothing but the output changes in the windows, and a failed run
      // changes nothing at all.
      const Tree start = Snapshot(d);
      Tree before;
      s.before_run = [&] {
        for (const std::string& name : Changed(start, Snapshot(d), "outdir/out.asm"))
          report.push_back("changed in the windows " + name);
        WriteFile(out, previous);
        c.change();
        if (c.esc_during_run) s.p.TypeAhead(KEY_ESC);
        before = Snapshot(d);
      };
      s.Choose(KEY_F3, in);
      s.Choose(KEY_F4, out);
      s.Convert();
      if (s.Run() != 0) report.push_back("no exit through F10");
      for (const std::string& box : s.boxes) report.push_back("box " + box);
      const Tree after = Snapshot(d);
      for (const std::string& name : Changed(before, after, c.boxes.empty() ? "outdir/out.asm" : ""))
        report.push_back("changed " + name);
      return report;
    });
    if (!r.ran) GTEST_SKIP() << "cannot become the user nobody";
    std::vector<std::string> expected;
    for (const std::string& box : c.boxes) expected.push_back("box " + box);
    EXPECT_EQ(r.lines, expected);
    if (c.output_gone)
      EXPECT_FALSE(fs::exists(out));
    else
      EXPECT_EQ(ReadFile(out), c.output_after);
    EXPECT_EQ(ReadFile(At("other.txt")), "a bystander");
  }
}

// Names the windows refuse for want of permission, with the session run as
// the user nobody when the tests run as root.
TEST_F(BadFilesScreen, WindowsRefuseWhatTheUserMayNotReadOrWrite) {
  const fs::path& d = scratch.path();
  WriteFile(At("secret.bin"), "hidden");
  chmod(At("secret.bin").c_str(), 0);
  fs::create_directory(At("locked"));
  WriteFile(At("locked/old.asm"), "kept");
  WriteFile(At("readonly.asm"), "an old listing");
  chmod(At("readonly.asm").c_str(), 0444);
  chmod(d.c_str(), 0755);
  GiveToNobody(d);
  chmod(At("locked").c_str(), 0555);
  struct Case {
    std::string what;
    uint16_t window;
    std::string name;
    std::string box;
  };
  const Case cases[] = {
      {"unreadable input", KEY_F3, At("secret.bin"), "ERROR: can't open file. extcode: 05h [03h/03h/02h]"},
      {"output in a directory without write permission", KEY_F4, At("locked/new.asm"),
       "ERROR: can't create file. extcode: 05h [03h/03h/02h]"},
      {"output a file without write permission", KEY_F4, At("readonly.asm"),
       "ERROR: can't create file. extcode: 05h [03h/03h/02h]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildReport r = InChild([&] {
      std::vector<std::string> report;
      const Tree before = Snapshot(d);
      Session s;
      s.Choose(c.window, c.name);
      if (s.Run() != 0) report.push_back("no exit through F10");
      for (const std::string& box : s.boxes) report.push_back("box " + box);
      if (s.t.st.TESTDUMMY != 0 || s.t.st.Inputfile[0] != 0 || s.t.st.Outputfile[0] != 0)
        report.push_back("a name was taken");
      for (const std::string& name : Changed(before, Snapshot(d))) report.push_back("changed " + name);
      return report;
    });
    if (!r.ran) GTEST_SKIP() << "cannot become the user nobody";
    EXPECT_EQ(r.lines, std::vector<std::string>{"box " + c.box});
  }
  EXPECT_FALSE(fs::exists(At("locked/new.asm")));
  EXPECT_EQ(ReadFile(At("readonly.asm")), "an old listing");
}

}  // namespace
}  // namespace terevox
