// Conversion speed and peak memory of the real terevox binary, in one run:
// whole-file byte, word and dword mode and block mode (64 x 64 and 8 x 8
// blocks) on a 64 MiB random input (and on 1 GiB with --large), with one
// worker and with all of them, against `cat` copying the byte listing and
// `xxd -i` on the same input. Runs are interleaved (every case once per
// round) and each figure is the median of its rounds; ratios are ratios of
// medians. Outputs are written to a fresh file each run, and for the byte
// mode, cat and `xxd -i` also over an existing output. One more row sets 8 x 8
// blocks in planar 4-bit against chunky on a 4096 x 4096 picture of
// 4-bit indices.
//
//   bench_listing [--large] [--rounds=N] [DIR]
//
// Scratch files go to DIR, default /dev/shm when it exists (a RAM-backed
// file system, so that the disk does not set the pace), else $TMPDIR or /tmp.
// TEREVOX_BENCH_LARGE=1 is the same as --large.
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child.h"

namespace {

using bench::FileSize;
using bench::Median;
using bench::RunChild;
using bench::Timing;

std::string Capture(const std::vector<std::string>& args, const std::string& scratch) {
  RunChild(args, scratch);
  std::string text;
  if (FILE* f = std::fopen(scratch.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  unlink(scratch.c_str());
  return text;
}

double MB(long long bytes) { return static_cast<double>(bytes) / 1e6; }

// Random bytes, each ANDed with `mask` (0x0F: indices that 4 bits hold).
bool WriteInput(const std::string& path, long long bytes, uint8_t mask = 0xFF) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::mt19937_64 rng(1997);
  std::vector<uint64_t> chunk(1 << 17);
  for (long long done = 0; done < bytes;) {
    for (uint64_t& w : chunk) w = rng() & (0x0101010101010101u * mask);
    const size_t n = static_cast<size_t>(std::min<long long>(bytes - done, chunk.size() * 8));
    if (std::fwrite(chunk.data(), 1, n, f) != n) {
      std::fclose(f);
      return false;
    }
    done += static_cast<long long>(n);
  }
  return std::fclose(f) == 0;
}

// The parallel writer takes its way into the file by file system, so the
// figures name it.
const char* FileSystemName(const std::string& dir) {
  static constexpr struct {
    long magic;
    const char* name;
  } kNames[] = {{TMPFS_MAGIC, "tmpfs"}, {EXT4_SUPER_MAGIC, "ext4"}, {BTRFS_SUPER_MAGIC, "btrfs"},
                {XFS_SUPER_MAGIC, "xfs"}, {OVERLAYFS_SUPER_MAGIC, "overlay"}};
  struct statfs fs {};
  if (statfs(dir.c_str(), &fs) != 0) return "unknown file system";
  for (const auto& n : kNames)
    if (fs.f_type == n.magic) return n.name;
  return "other file system";
}

enum class Tool { kTerevox, kCat, kXxd };

struct Case {
  std::string name;
  Tool tool;
  std::vector<std::string> options;  // terevox only
  bool existing;                     // written over an existing output
  std::string output;
  std::vector<double> seconds;
  long peak_kib = 0;
  long long output_bytes = 0;
  double median = 0;
};

// Block options whose grid covers the input in rows of 8192 bytes, as far as
// the options' limit of 9999 bands allows.
std::vector<std::string> BlockOptions(int side, long long input_bytes) {
  const long long rows = input_bytes / 8192;
  const long long bands = std::min<long long>(9999, rows / side);
  return {"--mode=block", "--blocksize-x=" + std::to_string(side), "--blocksize-y=" + std::to_string(side),
          "--blockspace=0", "--blocknumber-x=" + std::to_string(8192 / side),
          "--blocknumber-y=" + std::to_string(bands), "--maxsize=8192"};
}

std::vector<std::string> WithSyntax(const char* syntax, std::vector<std::string> options) {
  options.push_back(std::string("--syntax=") + syntax);
  return options;
}

const Case* Find(const std::vector<Case>& cases, const std::string& name) {
  for (const Case& c : cases)
    if (c.name == name) return &c;
  return nullptr;
}

void Verdict(const char* what, double value, const char* unit, const char* target, bool met) {
  std::printf("  %-44s %8.2f%s  (target %s)  %s\n", what, value, unit, target, met ? "met" : "MISSED");
}

// Runs every case once per round and prints the medians and the targets.
bool BenchSize(const std::string& dir, long long input_bytes, int rounds, int all_jobs, bool have_jobs,
               bool existing_cases) {
  const std::string input = dir + "/input.bin", cat_source = dir + "/cat-source.asm";
  if (!WriteInput(input, input_bytes)) {
    std::perror("bench: writing the input");
    return false;
  }
  std::vector<std::string> job_options = {""};
  if (have_jobs) job_options = {"--jobs=1", "--jobs=" + std::to_string(all_jobs)};

  std::vector<Case> cases;
  const struct {
    const char* name;
    std::vector<std::string> options;
  } modes[] = {
      {"whole byte", {"--type=byte"}},
      {"whole word", {"--type=word"}},
      {"whole dword", {"--type=dword"}},
      {"block 64x64", BlockOptions(64, input_bytes)},
      {"block 8x8", BlockOptions(8, input_bytes)},
      // The other syntaxes take their own formatting path.
      {"nasm byte", {"--syntax=nasm", "--type=byte"}},
      {"c word", {"--syntax=c", "--type=word"}},
      {"ca65 block 8x8", WithSyntax("ca65", BlockOptions(8, input_bytes))},
  };
  for (const auto& m : modes) {
    for (const std::string& jobs : job_options) {
      const std::string suffix = jobs.empty() ? "" : " N=" + jobs.substr(7);
      std::vector<std::string> options = m.options;
      if (!jobs.empty()) options.push_back(jobs);
      cases.push_back({m.name + suffix, Tool::kTerevox, options, false, "", {}, 0, 0, 0});
      if (existing_cases && m.name == std::string("whole byte"))
        cases.push_back({m.name + suffix + " over", Tool::kTerevox, options, true, "", {}, 0, 0, 0});
    }
  }
  cases.push_back({"cat", Tool::kCat, {}, false, "", {}, 0, 0, 0});
  if (existing_cases) cases.push_back({"cat over", Tool::kCat, {}, true, "", {}, 0, 0, 0});
  cases.push_back({"xxd -i", Tool::kXxd, {}, false, "", {}, 0, 0, 0});
  // What every repeated make does: the output is there already.
  if (existing_cases) cases.push_back({"xxd -i over", Tool::kXxd, {}, true, "", {}, 0, 0, 0});
  for (size_t k = 0; k < cases.size(); ++k) cases[k].output = dir + "/out" + std::to_string(k) + ".asm";

  auto args_of = [&](const Case& c) {
    std::vector<std::string> args;
    if (c.tool == Tool::kTerevox) {
      args = {TEREVOX_BINARY};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.push_back(input);
      args.push_back(c.output);
    } else if (c.tool == Tool::kCat) {
      args = {"cat", cat_source};
    } else {
      args = {"xxd", "-i", input};
    }
    return args;
  };
  auto run = [&](Case& c) {
    const std::string to_stdout = c.tool == Tool::kTerevox ? "" : c.output;
    const Timing t = RunChild(args_of(c), to_stdout);
    if (t.status != 0) throw bench::ChildFailed(c.name + " failed with status " + std::to_string(t.status));
    return t;
  };

  // The listing that cat copies, and the existing outputs (untimed).
  {
    Case first = cases[0];
    first.output = cat_source;
    run(first);
  }
  for (Case& c : cases)
    if (c.existing) run(c);

  for (int round = 0; round < rounds; ++round) {
    for (Case& c : cases) {
      if (!c.existing) unlink(c.output.c_str());
      const Timing t = run(c);
      c.seconds.push_back(t.seconds);
      c.peak_kib = std::max(c.peak_kib, t.max_rss_kib);
      c.output_bytes = FileSize(c.output);
      if (!c.existing) unlink(c.output.c_str());  // keeps the RAM-backed scratch small
    }
  }
  for (Case& c : cases) c.median = Median(c.seconds);

  const Case& cat = *Find(cases, "cat");
  const double cat_per_byte = cat.median / static_cast<double>(cat.output_bytes);
  std::printf("\ninput: %.1f MB random bytes; medians of %d interleaved rounds\n", MB(input_bytes), rounds);
  std::printf("%-28s %9s %10s %11s %10s %9s\n", "run", "seconds", "output MB", "output MB/s", "x cat/byte",
              "peak MiB");
  for (const Case& c : cases) {
    const double per_byte = c.median / static_cast<double>(c.output_bytes);
    std::printf("%-28s %9.3f %10.1f %11.1f %10.2f %9.1f\n", c.name.c_str(), c.median, MB(c.output_bytes),
                MB(c.output_bytes) / c.median, per_byte / cat_per_byte, c.peak_kib / 1024.0);
  }

  const std::string all = have_jobs ? " N=" + std::to_string(all_jobs) : "";
  const Case* byte = Find(cases, "whole byte" + all);
  const Case* xxd = Find(cases, "xxd -i");
  std::printf("\ntargets at %.0f MiB:\n", input_bytes / 1048576.0);
  Verdict(("whole byte" + all + " / cat").c_str(), byte->median / cat.median, "x", "<= 0.60x",
          byte->median / cat.median <= 0.6);
  if (const Case* over = Find(cases, "whole byte" + all + " over"); over != nullptr) {
    const Case& cat_over = *Find(cases, "cat over");
    Verdict(("whole byte" + all + " over / cat over").c_str(), over->median / cat_over.median, "x", "<= 0.60x",
            over->median / cat_over.median <= 0.6);
    const Case& xxd_over = *Find(cases, "xxd -i over");
    Verdict("xxd -i over / whole byte over (times faster)", xxd_over.median / over->median, "x", ">= 40x",
            xxd_over.median / over->median >= 40);
  }
  Verdict("xxd -i / whole byte (times faster)", xxd->median / byte->median, "x", ">= 40x",
          xxd->median / byte->median >= 40);
  const double byte_per_byte = byte->median / static_cast<double>(byte->output_bytes);
  for (const char* block : {"block 64x64", "block 8x8", "nasm byte", "c word", "ca65 block 8x8"}) {
    const Case* b = Find(cases, block + all);
    const double ratio = (b->median / static_cast<double>(b->output_bytes)) / byte_per_byte;
    Verdict((std::string(block) + all + " / whole byte, per listing byte").c_str(), ratio, "x", "<= 1.10x",
            ratio <= 1.1);
  }
  long peak = 0;
  for (const Case& c : cases)
    if (c.tool == Tool::kTerevox) peak = std::max(peak, c.peak_kib);
  Verdict("peak memory of terevox", peak / 1024.0, " MiB", "< 32 MiB", peak < 32 * 1024);

  for (const Case& c : cases) unlink(c.output.c_str());
  unlink(input.c_str());
  unlink(cat_source.c_str());
  return true;
}

// Block mode 8 x 8 in planar 4-bit against chunky on one 4096 x 4096
// picture (the same pixels, so the ratio of times is the ratio per input
// pixel), interleaved rounds, medians.
bool BenchLayout(const std::string& dir, int rounds, int all_jobs, bool have_jobs) {
  constexpr int kSide = 4096;
  const std::string input = dir + "/pixels.bin", output = dir + "/layout.asm";
  if (!WriteInput(input, static_cast<long long>(kSide) * kSide, 0x0F)) {
    std::perror("bench: writing the picture");
    return false;
  }
  const std::vector<std::string> grid = {"--mode=block",         "--blocksize-x=8",
                                         "--blocksize-y=8",      "--blockspace=0",
                                         "--blocknumber-x=512",  "--blocknumber-y=512",
                                         "--maxsize=4096"};
  struct Row {
    std::string name;
    std::vector<std::string> args;
    std::vector<double> seconds;
  };
  std::vector<Row> rows;
  std::vector<std::string> job_options = {""};
  if (have_jobs) job_options = {"--jobs=1", "--jobs=" + std::to_string(all_jobs)};
  for (const std::string& jobs : job_options) {
    for (const bool planar : {false, true}) {
      std::vector<std::string> args = {TEREVOX_BINARY};
      args.insert(args.end(), grid.begin(), grid.end());
      if (planar) args.insert(args.end(), {"--layout=planar", "--bpp=4"});
      if (!jobs.empty()) args.push_back(jobs);
      args.insert(args.end(), {input, output});
      rows.push_back({std::string(planar ? "planar 4-bit 8x8" : "chunky 8x8") +
                          (jobs.empty() ? "" : " N=" + jobs.substr(7)),
                      args,
                      {}});
    }
  }
  for (int round = 0; round < rounds; ++round) {
    for (Row& r : rows) {
      unlink(output.c_str());
      r.seconds.push_back(bench::RunOrThrow(r.args).seconds);
    }
  }
  unlink(output.c_str());
  unlink(input.c_str());
  const double pixels = static_cast<double>(kSide) * kSide;
  std::printf("\nlayout: %d x %d picture of 4-bit indices; medians of %d interleaved rounds\n", kSide, kSide, rounds);
  std::printf("%-28s %9s %14s\n", "run", "seconds", "ns a pixel");
  for (const Row& r : rows)
    std::printf("%-28s %9.3f %14.2f\n", r.name.c_str(), Median(r.seconds), Median(r.seconds) / pixels * 1e9);
  for (size_t k = 0; k + 1 < rows.size(); k += 2) {
    const double ratio = Median(rows[k + 1].seconds) / Median(rows[k].seconds);
    Verdict((rows[k + 1].name + " / chunky, per input pixel").c_str(), ratio, "x", "<= 1.50x", ratio <= 1.5);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "bench_listing [--large] [--rounds=N] [DIR]";
  bool large = std::getenv("TEREVOX_BENCH_LARGE") != nullptr && std::string(std::getenv("TEREVOX_BENCH_LARGE")) == "1";
  int rounds = 5;
  std::string base;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--large") large = true;
    else if (a.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(a.c_str() + 9));
    else bench::TakeOperand(a, kUsage, base);
  }
  if (base.empty()) base = bench::DefaultScratchBase();
  try {
    const terevox::testing_support::ScratchDir scratch(base, "terevox-bench");
    const std::string dir = scratch.path().string();
    const bool have_jobs = Capture({TEREVOX_BINARY, "--help"}, dir + "/help.txt").find("--jobs") != std::string::npos;
    const int all_jobs = static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8));
    std::printf("scratch: %s (%s); %s\n", base.c_str(), FileSystemName(base),
                have_jobs ? ("workers: N=1 and N=" + std::to_string(all_jobs)).c_str() : "no --jobs in this build");

    bool ok = BenchSize(dir, 64ll << 20, rounds, all_jobs, have_jobs, true);
    if (ok) ok = BenchLayout(dir, std::max(rounds, 9), all_jobs, have_jobs);
    // 1 GiB: the listings take several GB of the RAM-backed scratch, so only
    // fresh files there (an over-write holds the old and the new listing).
    if (ok && large) ok = BenchSize(dir, 1ll << 30, std::max(3, rounds / 2), all_jobs, have_jobs, false);
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench: %s\n", e.what());
    return 1;
  }
}
