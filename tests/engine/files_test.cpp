// A run on real files: what it refuses, what it never touches, inputs past
// 4 GiB, and the date of the date line.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/listing.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

// Runs whole conversions on real files and checks three things: the failure kind, the errno that
// comes with it, and what is left on disk afterwards. Tests built on FileRun start with a 40-byte
// input and no output file, so an output that exists was made by the test or by the run.
// LargeInput swaps the small input for a sparse one whose positions need more than 32 bits. The
// date test stands apart: it changes a process-wide environment variable and puts it back at the
// end.
class FileRun : public ::testing::Test {
 protected:
  ScratchDir dir;
  // Remarks are off here, so the listing holds no name, size or date, and the expected text
  // depends on the input bytes alone.
  ListingOptions st = Options{}.Record();
  std::string in = dir / "in.bin";
  std::string out = dir / "out.asm";

  void SetUp() override { WriteFile(in, Counting(40)); }
  FileResult Run(const std::string& input, const std::string& output) {
    return ConvertFile(st, {input, output}, "in.bin", {3, 5, 2024});
  }
};

TEST_F(FileRun, WritesTheListingOverALongerFile) {
  // The listing of 40 bytes is far shorter than 100000, so an output that was not cut on opening
  // would still end in x characters.
  WriteFile(out, std::string(100000, 'x'));
  ASSERT_TRUE(Run(in, out).ok());
  EXPECT_EQ(ReadFile(out), Listing(st, Counting(40)));
}

TEST_F(FileRun, MissingInputNeverCreatesOrCutsTheOutput) {
  FileResult r = Run(dir / "missing.bin", out);
  EXPECT_EQ(r.failure, FileFailure::kOpenInput);
  EXPECT_EQ(r.error_number, ENOENT);
  EXPECT_FALSE(std::filesystem::exists(out));
  // The second round starts with an existing output: the input must be opened before the output is
  // created or cut, or this text would be lost.
  WriteFile(out, "keep me");
  r = Run(dir / "missing.bin", out);
  EXPECT_EQ(r.failure, FileFailure::kOpenInput);
  EXPECT_EQ(ReadFile(out), "keep me");
}

TEST_F(FileRun, InputsThatAreNotFilesAreRefusedWithoutBlocking) {
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "sub");
  struct Case {
    std::string path;
    int error_number;
  };
  // Linux opens a directory or /dev/null for reading without complaint, so the refusal has to rest
  // on the kind of file and not on a failed open.
  const Case cases[] = {{dir / "sub", EISDIR}, {fifo, ENXIO}, {"/dev/null", ENODEV}};
  alarm(10);  // a hang fails the test instead of stalling the suite
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Written anew for each case, so damage done by one case cannot hide or cause a failure in the
    // next.
    WriteFile(out, "keep me");
    const FileResult r = Run(c.path, out);
    EXPECT_EQ(r.failure, FileFailure::kInputNotFile);
    EXPECT_EQ(r.error_number, c.error_number);
    EXPECT_EQ(ReadFile(out), "keep me");
  }
  // Cancels the pending alarm; otherwise SIGALRM would kill the process during a later test.
  alarm(0);
}

TEST_F(FileRun, SameFileIsRefusedBeforeAnythingIsCut) {
  const std::string link = dir / "link.asm";
  const std::string hard = dir / "hard.asm";
  std::filesystem::create_symlink(in, link);
  std::filesystem::create_hard_link(in, hard);
  // Neither link has the same path text as the input, so comparing names would miss both. Opening
  // any of the three with truncation would empty the input before a byte was read.
  for (const std::string& output : {in, link, hard}) {
    SCOPED_TRACE(output);
    const FileResult r = Run(in, output);
    EXPECT_EQ(r.failure, FileFailure::kSameFile);
    EXPECT_EQ(ReadFile(in), Counting(40));
  }
}

TEST_F(FileRun, TwoOutputsOfOneRunInOneFile) {
  std::filesystem::create_symlink(in, dir / "link.bin");
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_symlink("new.asm", dir / "dangling.png");
  std::filesystem::create_symlink("sub/../sub/hop", dir / "chain.png");
  std::filesystem::create_symlink(dir / "sub/new.asm", dir / "sub/hop");
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {in, dir / "link.bin", true},  // one existing file through a link
      {in, dir / "./in.bin", true},
      {dir / "new.png", dir / "sub/../new.png", true},  // neither exists yet
      {dir / "new.png", dir / "new.asm", false},
      {dir / "new.png", dir / "sub/new.png", false},
      {in, dir / "new.png", false},  // only one exists
      {"/dev/null", "/dev/null", false},  // a device takes both
      {dir / "sub", dir / "sub", false},
      // Links to names not there yet: writing through one creates its target.
      {dir / "dangling.png", dir / "new.asm", true},
      {dir / "chain.png", dir / "sub/new.asm", true},
      {dir / "dangling.png", dir / "sub/new.asm", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameOutputFile(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(SameOutputFile(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

TEST_F(FileRun, OutputsThatCannotBeCreated) {
  std::filesystem::create_directory(dir / "sub");
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    int error_number;
  };
  std::vector<Case> cases = {{"", ENOENT}, {dir / "sub", EISDIR}, {dir / "no/such/dir.asm", ENOENT},
                             {fifo, ENXIO}};  // a FIFO nobody reads: refused, not waited on
  // Root may write to a directory whatever its mode says, so the EACCES case only holds for other
  // users. Mode 0500 allows entering and listing the directory but not creating a file in it.
  if (geteuid() != 0) {
    std::filesystem::create_directory(dir / "locked");
    chmod((dir / "locked").c_str(), 0500);
    cases.push_back({dir / "locked/out.asm", EACCES});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const FileResult r = Run(in, c.path);
    EXPECT_EQ(r.failure, FileFailure::kCreateOutput);
    EXPECT_EQ(r.error_number, c.error_number);
  }
}

TEST_F(FileRun, FullDiskIsAFailure) {
  // /dev/full opens normally and fails each write with ENOSPC, so the error must surface from
  // writing or flushing, not from creating the output.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const FileResult r = Run(in, "/dev/full");
  EXPECT_EQ(r.failure, FileFailure::kWriteOutput);
  EXPECT_EQ(r.error_number, ENOSPC);
}

TEST_F(FileRun, LengthIsAResultNeverANegativeSize) {
  const std::string unreadable = dir / "unreadable.asm";
  WriteFile(unreadable, "12345");
  chmod(unreadable.c_str(), 0200);  // a length needs no read permission
  struct Case {
    std::string path;
    bool ok;
    int64_t length;
    int error_number;
  };
  const Case cases[] = {
      {in, true, 40, 0}, {unreadable, true, 5, 0}, {"/dev/null", true, 0, 0}, {dir / "missing", false, -7, ENOENT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The start value is one no file can have. The missing file expects -7 back, which shows that
    // a failed call leaves the caller's variable alone.
    int64_t length = -7;
    const FileResult r = FileLength(c.path, length);
    EXPECT_EQ(r.ok(), c.ok);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(r.failure, c.ok ? FileFailure::kNone : FileFailure::kLength);
    EXPECT_EQ(r.error_number, c.error_number);
  }
}

// procfs reports a size of 0 for files that have bytes, sysfs a page for
// files of a few: they are listed (and their length shown) as what they
// hold, as cat reads them; an empty regular file stays empty.
TEST_F(FileRun, FilesReportingNoSizeAreReadToTheirEnd) {
  const std::string empty = dir / "empty.bin";
  WriteFile(empty, "");
  for (const std::string& path : {std::string("/proc/version"), std::string("/proc/self/cmdline"),
                                  std::string("/sys/devices/system/cpu/online"),
                                  std::string("/sys/kernel/mm/transparent_hugepage/enabled"), empty}) {
    SCOPED_TRACE(path);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) continue;  // no such file system here
    const std::string bytes = ReadFile(path);
    if (path != empty) {
      ASSERT_FALSE(bytes.empty());
      if (info.st_size == static_cast<off_t>(bytes.size())) continue;  // it gives its true size
    }
    ASSERT_TRUE(Run(path, out).ok());
    EXPECT_EQ(ReadFile(out), Listing(st, bytes));
    int64_t length = -1;
    ASSERT_TRUE(FileLength(path, length).ok());
    EXPECT_EQ(length, static_cast<int64_t>(bytes.size()));
    OpenedInput opened;
    ASSERT_TRUE(OpenInput(path, InputRule::kRegularFile, opened).ok());
    EXPECT_EQ(opened.length, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(opened.dev, info.st_dev) << "still the named file, for the same-file check";
    EXPECT_EQ(opened.ino, info.st_ino);
  }
}

// Sparse inputs past 4 GiB: the size line and block positions are 64-bit.
class LargeInput : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string big = dir / "big.raw";
  // 4294967296 + 209715200 + 7 = 4504682503, the number the size line must show.
  static constexpr int64_t kLength = (int64_t{4} << 30) + (int64_t{200} << 20) + 7;

  void SetUp() override {
    const int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Extending with ftruncate writes no data: the file is one hole that reads as zeros, so each
    // byte not set by Mark is listed as 000.
    if (ftruncate(fd, kLength) != 0) {
      close(fd);
      GTEST_SKIP() << "no sparse files here";
    }
    Mark(fd, 4299570000, "\xA1\xB2\xC3\xD4");        // row of band 43 below
    // 4299570000 - 4294967296 = 4602704. No row of the grid starts there, so a wrapped position
    // would turn row 43 into one that begins with 001.
    Mark(fd, 4299570000 % (int64_t{1} << 32), "\x01");  // where a 32-bit position would land
    close(fd);
  }
  // Returns void because ASSERT_EQ needs that. The count comes from strlen, so the bytes must not
  // contain a zero.
  static void Mark(int fd, int64_t pos, const char* bytes) {
    ASSERT_EQ(pwrite(fd, bytes, strlen(bytes), pos), static_cast<ssize_t>(strlen(bytes)));
  }
};

TEST_F(LargeInput, SizeLineShowsTheExactLength) {
  Options o;
  // Whole-file mode would turn each 14 bytes into a line of 77, about 24 GB of text for this
  // input.
  o.mode = MODE_BLOCK;
  o.remarks = true;
  o.nx = 0;  // no body: only the frame is written
  ListingOptions st = o.Record();
  const std::string out = dir / "out.asm";
  ASSERT_TRUE(ConvertFile(st, {big, out}, "big.raw", {3, 5, 2024}).ok());
  EXPECT_NE(ReadFile(out).find("; \xFE input-filesize..: 4504682503 byte\r\n"), std::string::npos);
}

TEST_F(LargeInput, BlockGridReadsPast4GiB) {
  // Bands 10000 * 9999 = 99990000 bytes apart: band 43 starts at
  // 4299570000, bands 46 and 47 lie past the end of the input.
  Options o;
  o.mode = MODE_BLOCK;
  // Each block is one row of four bytes, so row n of the listing is also band n.
  o.bx = 4, o.by = 1, o.space = 9999, o.nx = 1, o.ny = 48, o.max = 9999;
  const std::string out = dir / "out.asm";
  ASSERT_TRUE(ConvertFile(o.Record(), {big, out}, "big.raw", {3, 5, 2024}).ok());
  const std::string listing = ReadFile(out);
  std::vector<std::string> rows;
  // The row prefix takes 6 characters, and four values of three digits with three commas take 15.
  for (size_t at = listing.find("\r\n DB "); at != std::string::npos; at = listing.find("\r\n DB ", at + 1))
    rows.push_back(listing.substr(at + 6, 15));
  ASSERT_EQ(rows.size(), 48u);
  EXPECT_EQ(rows[0], "000,000,000,000");
  EXPECT_EQ(rows[43], "0a1,0b2,0c3,0d4");
  EXPECT_EQ(rows[46], "000,000,000,000");
  EXPECT_EQ(rows[47], "000,000,000,000");
}

TEST(ListingDateTest, SourceDateEpochOrToday) {
  const char* saved = std::getenv("SOURCE_DATE_EPOCH");
  const std::string keep = saved != nullptr ? saved : "";
  const time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const ListingDate today{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
  struct Case {
    const char* value;  // nullptr: unset
    ListingDate date;
  };
  const Case cases[] = {
      {"1709640000", {3, 5, 2024}},   // 2024-03-05 12:00 UTC
      {"0", {1, 1, 1970}},
      {"1709596799", {3, 4, 2024}},   // the last second of 4 March, UTC
      {nullptr, today},
      {"", today},
      {"-5", today},
      {"12x", today},
      {"99999999999999999999999", today},
      {"253402300799", {12, 31, 9999}},  // the last second the date line can show
      {"253402300800", today},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
    if (c.value != nullptr) setenv("SOURCE_DATE_EPOCH", c.value, 1);
    else unsetenv("SOURCE_DATE_EPOCH");
    const ListingDate d = TodayForListing();
    // A run across midnight could see two days; the cases with a fixed date
    // are exact.
    EXPECT_EQ(d.month, c.date.month);
    EXPECT_EQ(d.day, c.date.day);
    EXPECT_EQ(d.year, c.date.year);
  }
  if (saved != nullptr) setenv("SOURCE_DATE_EPOCH", keep.c_str(), 1);
  else unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
}  // namespace terevox
