// The listing written by several workers at known offsets is byte for byte
// the one the single ordered writer writes, for every mode, type and block
// geometry, with the same results for a shrunk input, a failed read or
// write and a cancel.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/listing/parallel.h"
#include "support/listing.h"
#include "support/scratch.h"

namespace terevox {
namespace {

using namespace testing_support;

struct Written {
  FileResult result;
  std::string text;
};

// Both paths on the file `in`, `length` taken as its length.
Written Single(const ListingOptions& o, const std::string& in, int64_t length) {
  Written w;
  const UniqueFd fd(open(in.c_str(), O_RDONLY));
  FdInput input(fd.get());
  StringOutput output(w.text);
  w.result = WriteListing(o, input, length, output, "pic.raw", {3, 5, 2024});
  return w;
}

Written Parallel(const ListingOptions& o, const std::string& in, int64_t length, const std::string& out, int jobs,
                 RunObserver* observer = nullptr, ParallelOutput how = ParallelOutput::kFastest) {
  Written w;
  const UniqueFd in_fd(open(in.c_str(), O_RDONLY));
  const UniqueFd out_fd(open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
  bool started = false;
  w.result =
      ParallelListing(o, in_fd.get(), length, out_fd.get(), "pic.raw", {3, 5, 2024}, jobs, observer, started, how);
  EXPECT_TRUE(started);
  // (A stopped run leaves a file of the listing's size, mostly holes.)
  if (w.result.ok() || w.result.failure == FileFailure::kInputShrank) w.text = ReadFile(out);
  return w;
}

std::string Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Formatted in mappings of the file, written with pwrite, and written in
// turn with write().
constexpr ParallelOutput kOutputs[] = {ParallelOutput::kMapped, ParallelOutput::kWritten, ParallelOutput::kOrdered};

Options Block(int16_t bx, int16_t by, int16_t space, int16_t nx, int16_t ny, int16_t max) {
  Options o;
  o.mode = MODE_BLOCK;
  o.bx = bx, o.by = by, o.space = space, o.nx = nx, o.ny = ny, o.max = max;
  o.remarks = true;
  o.label = true;
  return o;
}

TEST(ParallelListing, EqualsTheSingleWriterForEveryShape) {
  ScratchDir dir;
  struct Case {
    const char* what;
    Options options;
    size_t input;
  };
  Options byte, word, dword;
  byte.remarks = word.remarks = true;
  word.type = TYPE_WORD;
  dword.type = TYPE_DWORD;
  dword.label = true;
  const std::vector<Case> cases = {
      {"empty input", byte, 0},
      {"one value", byte, 1},
      {"one short line", word, 13},
      {"exactly one line", byte, 14},
      {"many ranges and a short line", byte, (3 << 20) / 5 * 3 + 9},
      {"words, odd length", word, (1 << 20) + 3},
      {"dwords, a partial item left out", dword, (1 << 20) + 7},
      {"default block grid beyond the input", Block(32, 32, 1, 5, 5, 320), 5000},
      {"64 x 64 blocks covering the input", Block(64, 64, 0, 32, 16, 2048), 2 << 20},
      {"8 x 8 blocks, many per range", Block(8, 8, 0, 256, 40, 2048), 1 << 20},
      {"bands wider than a range, cut in parts", Block(64, 64, 1, 161, 3, 10500), 2 << 20},
      {"blocks larger than a range, split by rows", Block(9999, 120, 3, 2, 2, 9999), 3 << 20},
      {"rows of no bytes", Block(0, 7, 1, 3, 4, 10), 100},
      {"blocks of no rows", Block(5, 0, 1, 3, 4, 10), 100},
      {"no blocks across", Block(5, 5, 1, 0, 4, 10), 100},
      {"maxsize 0: every row the same bytes", Block(16, 9, 2, 7, 5, 0), 100},
      {"sparse grid, rows read one by one", Block(4, 300, 9999, 9, 3, 9999), 1 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = dir.Make("in.bin", Random(c.input, static_cast<uint32_t>(c.input)));
    const ListingOptions o = c.options.Record();
    const Written single = Single(o, in, static_cast<int64_t>(c.input));
    ASSERT_TRUE(single.result.ok());
    for (ParallelOutput how : kOutputs) {
      for (int jobs : {2, 3, 8}) {
        const Written parallel = Parallel(o, in, static_cast<int64_t>(c.input), dir / "out.asm", jobs, nullptr, how);
        EXPECT_TRUE(parallel.result.ok()) << jobs;
        EXPECT_TRUE(parallel.text == single.text) << jobs << " workers, output " << int(how) << ", sizes "
                                                  << parallel.text.size() << " / " << single.text.size();
      }
    }
  }
  // A part of the input (--offset, --length).
  ListingOptions part = byte.Record();
  part.ListOffset = 1000;
  part.ListLength = (1 << 20) + 5;
  const std::string in = dir.Make("in.bin", Random(3 << 20, 7));
  EXPECT_EQ(Parallel(part, in, 3 << 20, dir / "out.asm", 4).text, Single(part, in, 3 << 20).text);
}

// The other syntaxes' whole-file listings, each type, C's array end and
// null pointer, CR LF and a part of the input.
TEST(ParallelListing, OtherSyntaxesEqualTheSingleWriter) {
  ScratchDir dir;
  const std::string in = dir.Make("in.bin", Random((1 << 20) + 7, 11));
  for (Syntax syntax : {Syntax::kMasm, Syntax::kNasm, Syntax::kGas, Syntax::kCa65, Syntax::kC}) {
    for (int8_t type : {TYPE_BYTE, TYPE_WORD, TYPE_DWORD}) {
      for (int64_t length : {int64_t{0}, int64_t{5}, int64_t{(1 << 20) + 7}}) {
        SCOPED_TRACE(testing::Message() << SyntaxOf(syntax).name << " type " << int{type} << " " << length);
        Options o;
        o.type = type;
        o.remarks = true;
        o.label = length != 5;  // C: the values alone
        ListingOptions options = o.Record();
        options.ListingSyntax = syntax;
        options.CrLf = type == TYPE_WORD ? 1 : 0;
        if (type == TYPE_DWORD && length > 0) {
          options.ListOffset = 3;
          options.ListLength = length - 4;
        }
        const Written single = Single(options, in, length);
        ASSERT_TRUE(single.result.ok());
        const Written parallel = Parallel(options, in, length, dir / "out.asm", 3);
        EXPECT_TRUE(parallel.result.ok());
        EXPECT_TRUE(parallel.text == single.text) << "sizes " << parallel.text.size() << " / " << single.text.size();
      }
    }
    // Block grids: heads whose numbers grow a digit within a band and from
    // band to band, blocks split by rows, rows of no values, no blocks,
    // bands cut in parts.
    for (const Options& grid : {Block(8, 8, 0, 128, 100, 1024), Block(3, 2, 1, 11, 12, 40), Block(9999, 120, 3, 2, 2, 9999),
                                Block(0, 7, 1, 3, 4, 10), Block(5, 0, 1, 13, 4, 10), Block(5, 5, 1, 0, 4, 10),
                                Block(16, 16, 1, 99, 2, 2048), Block(64, 64, 1, 161, 3, 10500)}) {
      ListingOptions options = grid.Record();
      options.ListingSyntax = syntax;
      const OptionsSettingsRecord& g = options.OptionsSettings;
      SCOPED_TRACE(testing::Message() << SyntaxOf(syntax).name << " grid " << g.BlockSize_X << "x" << g.BlockSize_Y
                                      << " of " << g.BlockNumber_X << "x" << g.BlockNumber_Y);
      const Written single = Single(options, in, 1 << 20);
      ASSERT_TRUE(single.result.ok());
      // (Their rows' stores past the end must not reach the next range.)
      for (ParallelOutput how : kOutputs) {
        const Written parallel = Parallel(options, in, 1 << 20, dir / "out.asm", 4, nullptr, how);
        EXPECT_TRUE(parallel.result.ok());
        EXPECT_TRUE(parallel.text == single.text) << "output " << int(how) << ", sizes " << parallel.text.size()
                                                  << " / " << single.text.size();
      }
    }
  }
}

// Random options and lengths, both paths.
TEST(ParallelListing, EqualsTheSingleWriterOnRandomOptions) {
  ScratchDir dir;
  std::mt19937 rng(17);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 100; ++round) {
    Options o;
    o.mode = pick(0, 1) ? MODE_BLOCK : MODE_WHOLEFILE;
    o.type = static_cast<int8_t>(pick(TYPE_BYTE, TYPE_DWORD));
    o.remarks = pick(0, 1) == 1;
    o.label = pick(0, 1) == 1;
    o.bx = static_cast<int16_t>(pick(0, 3) == 0 ? pick(1000, 9999) : pick(0, 70));
    o.by = static_cast<int16_t>(pick(0, 80));
    o.space = static_cast<int16_t>(pick(0, 9));
    o.nx = static_cast<int16_t>(pick(0, 40));
    o.ny = static_cast<int16_t>(pick(0, 40));
    o.max = static_cast<int16_t>(pick(0, 9999));
    const size_t size = static_cast<size_t>(pick(0, 1 << 21));
    // Listings of a few MB at most keep the suite fast.
    if (ListingSize(o.Record(), static_cast<int64_t>(size), "pic.raw", {3, 5, 2024}) > (4u << 20)) continue;
    SCOPED_TRACE(testing::Message() << "round " << round << " mode " << int(o.mode) << " size " << size);
    const std::string in = dir.Make("in.bin", Random(size, static_cast<uint32_t>(round)));
    ListingOptions options = o.Record();
    options.ListingSyntax = static_cast<Syntax>(pick(0, 5));
    const Written single = Single(options, in, static_cast<int64_t>(size));
    const Written parallel =
        Parallel(options, in, static_cast<int64_t>(size), dir / "out.asm", pick(2, 8), nullptr, kOutputs[pick(0, 1)]);
    EXPECT_EQ(parallel.result.failure, single.result.failure);
    ASSERT_TRUE(parallel.text == single.text) << "sizes " << parallel.text.size() << " / " << single.text.size();
  }
}

// Runs `act` on the calling thread once the workers have been at it for a
// while (at the observer's second look).
class Meanwhile : public RunObserver {
 public:
  explicit Meanwhile(std::function<void()> act) : act_(std::move(act)) {}
  bool Continue(uint64_t) override {
    if (++calls_ == 2) act_();
    return true;
  }

 private:
  std::function<void()> act_;
  int calls_ = 0;
};

// A sparse input whose listing takes longer than the observer's first look.
std::string SparseInput(ScratchDir& dir) {
  const std::string big = dir / "big.bin";
  const UniqueFd fd(open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
  EXPECT_EQ(ftruncate(fd.get(), off_t{256} << 20), 0);
  return big;
}

class StopAt : public RunObserver {
 public:
  explicit StopAt(int calls) : calls_(calls) {}
  bool Continue(uint64_t) override { return --calls_ > 0; }

 private:
  int calls_;
};

TEST(ParallelListing, FailuresAreReportedAsTheSingleWriterReportsThem) {
  ScratchDir dir;
  const ListingOptions o = Options{}.Record();
  const std::string in = dir.Make("in.bin", Random(1 << 20, 3));

  // An input shorter than its length: zeros, and the same report.
  const Written single = Single(o, in, (1 << 20) + 4000);
  const Written parallel = Parallel(o, in, (1 << 20) + 4000, dir / "out.asm", 4);
  EXPECT_EQ(single.result.failure, FileFailure::kInputShrank);
  EXPECT_EQ(parallel.result.failure, FileFailure::kInputShrank);
  EXPECT_EQ(parallel.result.missing, 4000);
  EXPECT_TRUE(parallel.text == single.text);

  // A write that fails stops every worker and is reported once.
  {
    const UniqueFd in_fd(open(in.c_str(), O_RDONLY));
    const UniqueFd full(open("/dev/full", O_WRONLY));
    bool started = false;
    const FileResult r = ParallelListing(o, in_fd.get(), 1 << 20, full.get(), "x", {}, 8, nullptr, started);
    EXPECT_EQ(r.failure, FileFailure::kWriteOutput);
    EXPECT_EQ(r.error_number, ENOSPC);
  }
  // A read that fails.
  {
    const UniqueFd in_fd(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
    const UniqueFd out_fd(open((dir / "out.asm").c_str(), O_RDWR | O_TRUNC));
    bool started = false;
    const FileResult r = ParallelListing(o, in_fd.get(), 1 << 20, out_fd.get(), "x", {}, 8, nullptr, started);
    EXPECT_EQ(r.failure, FileFailure::kReadInput);
    EXPECT_EQ(r.error_number, EISDIR);
  }
  // A cancel before the first range and one during the run: a sparse input
  // whose listing takes longer than the first look at the observer.
  const std::string big = SparseInput(dir);
  for (int calls : {1, 2}) {
    StopAt stop(calls);
    EXPECT_EQ(Parallel(o, big, int64_t{256} << 20, dir / "out.asm", 2, &stop).result.failure,
              FileFailure::kCancelled)
        << calls;
  }
}

// Pages that the file system cannot give under the mapped windows (it
// filled up during the run; here the file is cut under them, which faults
// the same way) are a write failure, reported once, instead of a SIGBUS
// that ends the program. The run's handler goes with the run.
TEST(ParallelListing, AFileSystemFailingUnderTheMappingIsAWriteFailure) {
  ScratchDir dir;
  const std::string big = SparseInput(dir), out = dir / "out.asm";
  // The program's own action, for the run to put back.
  struct sigaction mine {}, previous {}, after {};
  mine.sa_handler = [](int) { std::_Exit(3); };
  sigemptyset(&mine.sa_mask);
  sigaction(SIGBUS, &mine, &previous);
  const UniqueFd in_fd(open(big.c_str(), O_RDONLY));
  const UniqueFd out_fd(open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
  Meanwhile cut([&] { EXPECT_EQ(ftruncate(out_fd.get(), 0), 0); });
  bool started = false;
  const FileResult r = ParallelListing(Options{}.Record(), in_fd.get(), int64_t{256} << 20, out_fd.get(), "x", {}, 4,
                                       &cut, started, ParallelOutput::kMapped);
  EXPECT_EQ(r.failure, FileFailure::kWriteOutput);
  EXPECT_EQ(r.error_number, ENOSPC);
  sigaction(SIGBUS, &previous, &after);
  EXPECT_EQ(after.sa_handler, mine.sa_handler);
  EXPECT_EQ(after.sa_flags & SA_SIGINFO, 0);
}

// The same with a file system that really fills up: a small tmpfs of its
// own (in a mount namespace of a child, where that is allowed).
TEST(ParallelListing, AFullTmpfsUnderTheMappingIsNoSpace) {
  ScratchDir dir;
  const std::string in = dir.Make("in.bin", Random(1 << 20, 9)), mount_point = dir / "small";
  ASSERT_EQ(mkdir(mount_point.c_str(), 0700), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m") != 0)
      _exit(77);
    const UniqueFd in_fd(open(in.c_str(), O_RDONLY));
    const UniqueFd out_fd(open((mount_point + "/out.asm").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
    bool started = false;
    const FileResult r = ParallelListing(Options{}.Record(), in_fd.get(), 1 << 20, out_fd.get(), "x", {}, 4, nullptr,
                                         started, ParallelOutput::kMapped);
    _exit(r.failure == FileFailure::kWriteOutput && r.error_number == ENOSPC ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs of its own can be mounted here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// A fault anywhere else during the run still ends the program as it would.
TEST(ParallelListingDeathTest, AFaultOutsideTheWindowsKeepsItsAction) {
  ScratchDir dir;
  const std::string big = SparseInput(dir), other = dir.Make("other.bin", std::string(4096, 'x'));
  EXPECT_EXIT(
      {
        signal(SIGBUS, SIG_DFL);
        const UniqueFd in_fd(open(big.c_str(), O_RDONLY));
        const UniqueFd out_fd(open((dir / "out.asm").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
        const UniqueFd other_fd(open(other.c_str(), O_RDWR));
        auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, other_fd.get(), 0));
        Meanwhile touch([&] {
          if (ftruncate(other_fd.get(), 0) == 0) (void)page[0];
        });
        bool started = false;
        ParallelListing(Options{}.Record(), in_fd.get(), int64_t{256} << 20, out_fd.get(), "x", {}, 4, &touch, started,
                        ParallelOutput::kMapped);
        std::exit(0);
      },
      testing::KilledBySignal(SIGBUS), "");
}

// Past the file size limit (ulimit -f) the run fails with EFBIG, as the
// single writer does, instead of dying of SIGXFSZ.
TEST(ParallelListingDeathTest, AListingPastTheFileSizeLimitIsAWriteFailure) {
  ScratchDir dir;
  const std::string in = dir.Make("in.bin", Random(1 << 20, 5)), out = dir / "out.asm";
  const auto limited_run = [&] {
    const rlimit limit{100 << 10, 100 << 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    const UniqueFd in_fd(open(in.c_str(), O_RDONLY));
    const UniqueFd out_fd(open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
    bool started = false;
    const FileResult r = ParallelListing(Options{}.Record(), in_fd.get(), 1 << 20, out_fd.get(), "x", {}, 4, nullptr,
                                         started, ParallelOutput::kMapped);
    std::exit(r.failure == FileFailure::kWriteOutput && r.error_number == EFBIG ? 0 : 1);
  };
  EXPECT_EXIT(limited_run(), testing::ExitedWithCode(0), "");
}

TEST(ParallelListing, TakesOnlyListingsWhoseLayoutItKnows) {
  ListingOptions o = Options{}.Record();
  EXPECT_TRUE(ParallelListingFits(o, nullptr));
  o.ConvertingMode = MODE_BLOCK;
  EXPECT_TRUE(ParallelListingFits(o, nullptr));
  o.TileLabels = 1;
  EXPECT_FALSE(ParallelListingFits(o, nullptr));
  o = Options{}.Record();
  o.ListingSyntax = Syntax::kNasm;
  EXPECT_TRUE(ParallelListingFits(o, nullptr));
  o.ConvertingMode = MODE_BLOCK;
  EXPECT_TRUE(ParallelListingFits(o, nullptr));
  o.TileLabels = 1;
  EXPECT_FALSE(ParallelListingFits(o, nullptr));
  o = Options{}.Record();
  const ListingPicture picture;
  EXPECT_TRUE(ParallelListingFits(o, &picture));
  o.ConvertingMode = MODE_BLOCK;
  o.TileLabels = 1;
  EXPECT_FALSE(ParallelListingFits(o, &picture));
}

// A picture's listing lists its indices, not the file's bytes: the workers
// read those and write the single writer's bytes, palette and all.
TEST(ParallelListing, PicturesListTheirIndices) {
  ScratchDir dir;
  const std::string file = dir.Make("pic.bmp", Random(5000, 3));  // the file's bytes, not listed
  const std::string pixels = Random(640 * 480, 11), palette = Random(3 * 16, 12);
  const ListingPicture picture{pixels, palette};
  ListingOptions whole = Options{}.Record(), block = Block(8, 8, 0, 80, 60, 640).Record();
  whole.ListPixels = 1;
  for (const ListingOptions& o : {whole, block}) {
    std::string single;
    MemoryInput input(pixels);
    StringOutput output(single);
    ASSERT_TRUE(WriteListing(o, input, 5000, output, "pic.bmp", {3, 5, 2024}, nullptr, &picture).ok());
    const UniqueFd in_fd(open(file.c_str(), O_RDONLY));
    for (ParallelOutput how : kOutputs) {
      const UniqueFd out_fd(open((dir / "out.asm").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
      bool started = false;
      const FileResult r = ParallelListing(o, in_fd.get(), 5000, out_fd.get(), "pic.bmp", {3, 5, 2024}, 4, nullptr,
                                           started, how, &picture);
      ASSERT_TRUE(started);
      EXPECT_TRUE(r.ok());
      EXPECT_TRUE(ReadFile(dir / "out.asm") == single) << int(o.ConvertingMode) << " output " << int(how);
    }
  }
}

}  // namespace
}  // namespace terevox
