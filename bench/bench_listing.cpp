// Conversion speed and peak memory of the real terevox binary, in one run,
// against `cat` copying the byte listing and `xxd -i` on the same input:
//   - on the RAM-backed scratch, 64 MiB of random input: whole-file byte,
//     word and dword mode, block mode (64 x 64 and 8 x 8 blocks) and every
//     syntax, fresh and (byte mode, cat, xxd -i) over an existing output;
//   - the same pinned (taskset) to 1 CPU and to 2, a few modes;
//   - on the disk (the build directory's file system), 64 MiB and 1 MiB,
//     fresh and over an existing output, against cat and the safe replace
//     done by hand (cat > tmp && mv);
//   - --pixels of a 4096 x 4096 BMP against --raw of the same file, and
//     8 x 8 blocks in planar 4-bit against chunky on a 4096 x 4096 picture;
//   - with --large, 1 GiB on the scratch and on the disk, fresh outputs.
// Every row runs with --jobs=1 and with the default workers. Runs are
// interleaved (every case once per round); each figure is the median of its
// rounds, each ratio the ratio of medians with the least and the largest of
// the rounds' own ratios.
//
//   bench_listing [--large] [--rounds=N] [--disk=DIR] [DIR]
//
// Scratch files go to DIR, default /dev/shm when it exists (a RAM-backed
// file system, so that the disk does not set the pace), else $TMPDIR or /tmp;
// the disk rows to DIR of --disk, default the build directory.
// TEREVOX_BENCH_LARGE=1 is the same as --large.
#include <linux/magic.h>
#include <sched.h>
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
#include "support/picture_files.h"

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

enum class Tool { kTerevox, kCat, kXxd, kSafeReplace };

struct Case {
  std::string name;
  Tool tool;
  std::vector<std::string> options;  // terevox only
  bool existing;                     // written over an existing output
  std::string output;
  std::vector<double> seconds, cpu_seconds;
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

// A ratio of two cases' times: of their medians, and the least and the
// largest of the rounds' own ratios (each round runs every case once, so a
// round's ratio compares runs made side by side). `scale` multiplies each.
struct Ratio {
  double median, min, max;
};
Ratio RatioOf(const std::vector<double>& a, const std::vector<double>& b, double scale = 1) {
  Ratio r{Median(a) / Median(b) * scale, 1e300, 0};
  for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
    r.min = std::min(r.min, a[k] / b[k] * scale);
    r.max = std::max(r.max, a[k] / b[k] * scale);
  }
  return r;
}

void Verdict(const std::string& what, double value, const char* unit, const char* target, bool met) {
  std::printf("  %-52s %8.2f%s                  (target %s)  %s\n", what.c_str(), value, unit, target,
              met ? "met" : "MISSED");
}
void Verdict(const std::string& what, const Ratio& r, const char* target, bool met) {
  std::printf("  %-52s %8.2fx (min %5.2f, max %5.2f) (target %s)  %s\n", what.c_str(), r.median, r.min, r.max,
              target, met ? "met" : "MISSED");
}

// Where and how one table of runs is made, and the targets it is held to.
struct Setting {
  std::string dir;
  std::string cpus;  // a taskset CPU list every run is pinned to; empty: not pinned
  long long input_bytes;
  int rounds;
  bool all_modes;      // every mode and syntax, and xxd -i; else whole byte, c word and block 8x8
  bool existing;       // rows over an existing output
  bool versus_one;     // the default against --jobs=1: never slower
  double cpu_target;   // the default's CPU time over that of --jobs=1 (0: none)
  double cat_target;   // the default's time over cat's, for every mode (0: none)
  double over_target;  // over an existing output, over cat over one (0: none)
};

std::string Times(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "<= %.2fx", x);
  return text;
}

struct Mode {
  const char* name;
  std::vector<std::string> options;
};

std::string Where(const Setting& setting) {
  return std::string(FileSystemName(setting.dir)) +
         (setting.cpus.empty() ? "" : ", taskset -c " + setting.cpus);
}

void PrintTable(const Setting& setting, const std::vector<Case>& cases) {
  const Case& cat = *Find(cases, "cat");
  const double cat_per_byte = cat.median / static_cast<double>(cat.output_bytes);
  std::printf("\n%s; input: %.1f MB random bytes; medians of %d interleaved rounds\n", Where(setting).c_str(),
              MB(setting.input_bytes), setting.rounds);
  std::printf("%-28s %9s %9s %10s %11s %10s %9s\n", "run", "seconds", "CPU s", "output MB", "output MB/s",
              "x cat/byte", "peak MiB");
  for (const Case& c : cases) {
    const double per_byte = c.median / static_cast<double>(c.output_bytes);
    std::printf("%-28s %9.3f %9.3f %10.1f %11.1f %10.2f %9.1f\n", c.name.c_str(), c.median, Median(c.cpu_seconds),
                MB(c.output_bytes), MB(c.output_bytes) / c.median, per_byte / cat_per_byte, c.peak_kib / 1024.0);
  }
}

void PrintTargets(const Setting& setting, const std::vector<Case>& cases, const std::vector<Mode>& modes,
                  bool have_jobs) {
  const Case& cat = *Find(cases, "cat");
  std::printf("\ntargets at %.0f MiB, %s (default workers):\n", setting.input_bytes / 1048576.0,
              Where(setting).c_str());
  for (const Mode& m : modes) {
    const Case& c = *Find(cases, m.name);
    if (setting.cat_target > 0)
      Verdict(c.name + " / cat", RatioOf(c.seconds, cat.seconds), Times(setting.cat_target).c_str(),
              c.median / cat.median <= setting.cat_target);
    if (!have_jobs || !setting.versus_one) continue;
    const Case& one = *Find(cases, std::string(m.name) + " N=1");
    Verdict(c.name + " / N=1", RatioOf(c.seconds, one.seconds), "<= 1.00x", c.median <= one.median);
    const Ratio cpu = RatioOf(c.cpu_seconds, one.cpu_seconds);
    if (setting.cpu_target > 0)
      Verdict(c.name + " / N=1, CPU time", cpu, Times(setting.cpu_target).c_str(), cpu.median <= setting.cpu_target);
  }
  if (const Case* over = Find(cases, "whole byte over"); over != nullptr) {
    const Case& cat_over = *Find(cases, "cat over");
    if (setting.over_target > 0)
      Verdict("whole byte over / cat over", RatioOf(over->seconds, cat_over.seconds),
              Times(setting.over_target).c_str(), over->median / cat_over.median <= setting.over_target);
    const Case& by_hand = *Find(cases, "cat > tmp && mv");
    Verdict("whole byte over / (cat > tmp && mv)", RatioOf(over->seconds, by_hand.seconds), "<= 1.20x",
            over->median / by_hand.median <= 1.2);
    if (const Case* xxd_over = Find(cases, "xxd -i over"); xxd_over != nullptr)
      Verdict("xxd -i over / whole byte over (times faster)", RatioOf(xxd_over->seconds, over->seconds), ">= 40x",
              xxd_over->median / over->median >= 40);
  }
  const Case& byte = *Find(cases, "whole byte");
  if (const Case* xxd = Find(cases, "xxd -i"); xxd != nullptr)
    Verdict("xxd -i / whole byte (times faster)", RatioOf(xxd->seconds, byte.seconds), ">= 40x",
            xxd->median / byte.median >= 40);
  if (setting.all_modes) {
    for (const Mode& m : modes) {
      const Case& c = *Find(cases, m.name);
      if (&c == &byte) continue;
      const double scale = static_cast<double>(byte.output_bytes) / static_cast<double>(c.output_bytes);
      const Ratio r = RatioOf(c.seconds, byte.seconds, scale);
      Verdict(c.name + " / whole byte, per listing byte", r, "<= 1.10x", r.median <= 1.1);
    }
  }
  long peak = 0;
  for (const Case& c : cases)
    if (c.tool == Tool::kTerevox) peak = std::max(peak, c.peak_kib);
  Verdict("peak memory of terevox", peak / 1024.0, " MiB", "< 32 MiB", peak < 32 * 1024);
}

// Runs every case of `setting` once per round and prints the medians and
// the targets. The workers: --jobs=1 and the default (the CPUs the run may
// use); without --jobs in the build, the default alone.
bool BenchSize(const Setting& setting, bool have_jobs) {
  const std::string& dir = setting.dir;
  const long long input_bytes = setting.input_bytes;
  const std::string input = dir + "/input.bin", cat_source = dir + "/cat-source.asm";
  if (!WriteInput(input, input_bytes)) {
    std::perror("bench: writing the input");
    return false;
  }
  std::vector<std::string> job_options = {""};
  if (have_jobs) job_options = {"--jobs=1", ""};

  std::vector<Case> cases;
  std::vector<Mode> modes = {
      {"whole byte", {"--type=byte"}},
      {"c word", {"--syntax=c", "--type=word"}},
      {"block 8x8", BlockOptions(8, input_bytes)},
  };
  if (setting.all_modes) {
    modes.insert(modes.end(),
                 {{"whole word", {"--type=word"}},
                  {"whole dword", {"--type=dword"}},
                  {"block 64x64", BlockOptions(64, input_bytes)},
                  // Every other syntax, each with its own compiled formatting.
                  {"masm byte", {"--syntax=masm", "--type=byte"}},
                  {"nasm byte", {"--syntax=nasm", "--type=byte"}},
                  {"gas byte", {"--syntax=gas", "--type=byte"}},
                  {"ca65 byte", {"--syntax=ca65", "--type=byte"}},
                  {"c byte", {"--syntax=c", "--type=byte"}},
                  {"ca65 block 8x8", WithSyntax("ca65", BlockOptions(8, input_bytes))}});
  }
  auto name_of = [](const std::string& mode, const std::string& jobs) {
    return mode + (jobs.empty() ? "" : " N=" + jobs.substr(7));
  };
  for (const Mode& m : modes) {
    for (const std::string& jobs : job_options) {
      std::vector<std::string> options = m.options;
      if (!jobs.empty()) options.push_back(jobs);
      cases.push_back({name_of(m.name, jobs), Tool::kTerevox, options, false, "", {}, {}, 0, 0, 0});
      if (setting.existing && m.name == std::string("whole byte"))
        cases.push_back({name_of(m.name, jobs) + " over", Tool::kTerevox, options, true, "", {}, {}, 0, 0, 0});
    }
  }
  cases.push_back({"cat", Tool::kCat, {}, false, "", {}, {}, 0, 0, 0});
  if (setting.existing) cases.push_back({"cat over", Tool::kCat, {}, true, "", {}, {}, 0, 0, 0});
  if (setting.all_modes) {
    cases.push_back({"xxd -i", Tool::kXxd, {}, false, "", {}, {}, 0, 0, 0});
    // What every repeated make does: the output is there already.
    if (setting.existing) cases.push_back({"xxd -i over", Tool::kXxd, {}, true, "", {}, {}, 0, 0, 0});
  }
  // The safe replace terevox does, by hand: a temporary file, then rename.
  if (setting.existing) cases.push_back({"cat > tmp && mv", Tool::kSafeReplace, {}, true, "", {}, {}, 0, 0, 0});
  for (size_t k = 0; k < cases.size(); ++k) cases[k].output = dir + "/out" + std::to_string(k) + ".asm";

  auto args_of = [&](const Case& c) {
    std::vector<std::string> args;
    if (!setting.cpus.empty()) args = {"taskset", "-c", setting.cpus};
    if (c.tool == Tool::kTerevox) {
      args.push_back(TEREVOX_BINARY);
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.push_back(input);
      args.push_back(c.output);
    } else if (c.tool == Tool::kCat) {
      args.insert(args.end(), {"cat", cat_source});
    } else if (c.tool == Tool::kXxd) {
      args.insert(args.end(), {"xxd", "-i", input});
    } else {
      args.insert(args.end(), {"sh", "-c", "cat \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"", "sh", cat_source,
                               c.output});
    }
    return args;
  };
  auto run = [&](Case& c) {
    const bool to_stdout = c.tool == Tool::kCat || c.tool == Tool::kXxd;
    const Timing t = RunChild(args_of(c), to_stdout ? c.output : "");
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

  for (int round = 0; round < setting.rounds; ++round) {
    for (Case& c : cases) {
      if (!c.existing) unlink(c.output.c_str());
      const Timing t = run(c);
      c.seconds.push_back(t.seconds);
      c.cpu_seconds.push_back(t.cpu_seconds);
      c.peak_kib = std::max(c.peak_kib, t.max_rss_kib);
      c.output_bytes = FileSize(c.output);
      if (!c.existing) unlink(c.output.c_str());  // keeps the RAM-backed scratch small
    }
  }
  for (Case& c : cases) c.median = Median(c.seconds);
  PrintTable(setting, cases);
  PrintTargets(setting, cases, modes, have_jobs);

  for (const Case& c : cases) unlink(c.output.c_str());
  unlink(input.c_str());
  unlink(cat_source.c_str());
  return true;
}

// Block mode 8 x 8 in planar 4-bit against chunky on one 4096 x 4096
// picture (the same pixels, so the ratio of times is the ratio per input
// pixel), interleaved rounds, medians.
bool BenchLayout(const std::string& dir, int rounds, bool have_jobs) {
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
  if (have_jobs) job_options = {"--jobs=1", ""};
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


// --pixels of a 4096 x 4096 8-bit BMP against --raw of the same file (the
// same listing size, give or take the header's bytes): a picture listing
// takes the same writers as any file. Interleaved rounds, default workers.
bool BenchPicture(const std::string& dir, int rounds) {
  constexpr uint32_t kSide = 4096;
  const std::string input = dir + "/picture.bmp", output = dir + "/picture.asm";
  {
    const std::string bmp = terevox::testing_support::BmpFile(terevox::testing_support::Pattern(kSide, kSide, 256));
    FILE* f = std::fopen(input.c_str(), "wb");
    const bool written = f != nullptr && std::fwrite(bmp.data(), 1, bmp.size(), f) == bmp.size();
    if (f == nullptr || std::fclose(f) != 0 || !written) {
      std::perror("bench: writing the picture");
      return false;
    }
  }
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::vector<double> seconds;
    long peak_kib = 0;
    long long bytes = 0;
  };
  Row rows[] = {{"--raw", {TEREVOX_BINARY, "--raw", input, output}, {}},
                {"--pixels", {TEREVOX_BINARY, "--pixels", input, output}, {}}};
  for (int round = 0; round < rounds; ++round) {
    for (Row& r : rows) {
      unlink(output.c_str());
      const Timing t = bench::RunOrThrow(r.args);
      r.seconds.push_back(t.seconds);
      r.peak_kib = std::max(r.peak_kib, t.max_rss_kib);
      r.bytes = FileSize(output);
    }
  }
  unlink(output.c_str());
  unlink(input.c_str());
  std::printf("\npicture: %u x %u BMP, 8 bits a pixel, %s; medians of %d interleaved rounds\n", kSide, kSide,
              FileSystemName(dir), rounds);
  std::printf("%-28s %9s %10s %9s\n", "run", "seconds", "output MB", "peak MiB");
  for (const Row& r : rows)
    std::printf("%-28s %9.3f %10.1f %9.1f\n", r.name, Median(r.seconds), MB(r.bytes), r.peak_kib / 1024.0);
  Verdict("--pixels / --raw", RatioOf(rows[1].seconds, rows[0].seconds), "<= 1.20x",
          Median(rows[1].seconds) <= 1.2 * Median(rows[0].seconds));
  const double decoded_mib = static_cast<double>(kSide) * kSide / 1048576.0;
  Verdict("peak memory of --pixels less the decoded picture", rows[1].peak_kib / 1024.0 - decoded_mib, " MiB",
          "< 32 MiB", rows[1].peak_kib / 1024.0 - decoded_mib < 32);
  return true;
}

// The first `n` CPUs this process may run on, as a taskset list; empty when
// it may use fewer.
std::string FirstCpus(int n) {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return {};
  std::string list;
  for (int c = 0; c < CPU_SETSIZE && n > 0; ++c) {
    if (!CPU_ISSET(c, &mask)) continue;
    list += (list.empty() ? "" : ",") + std::to_string(c);
    --n;
  }
  return n == 0 ? list : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "bench_listing [--large] [--rounds=N] [--disk=DIR] [DIR]";
  bool large = std::getenv("TEREVOX_BENCH_LARGE") != nullptr && std::string(std::getenv("TEREVOX_BENCH_LARGE")) == "1";
  int rounds = 5;
  std::string base;
  // The disk rows: the build directory's file system unless told.
  std::string disk_base = std::string(TEREVOX_BINARY).substr(0, std::string(TEREVOX_BINARY).rfind('/'));
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--large") large = true;
    else if (a.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(a.c_str() + 9));
    else if (a.rfind("--disk=", 0) == 0) disk_base = a.substr(7);
    else bench::TakeOperand(a, kUsage, base);
  }
  if (base.empty()) base = bench::DefaultScratchBase();
  try {
    const terevox::testing_support::ScratchDir scratch(base, "terevox-bench");
    const terevox::testing_support::ScratchDir disk_scratch(disk_base, "terevox-bench");
    const std::string dir = scratch.path().string(), disk = disk_scratch.path().string();
    const bool have_jobs = Capture({TEREVOX_BINARY, "--help"}, dir + "/help.txt").find("--jobs") != std::string::npos;
    std::printf("scratch: %s (%s), disk: %s (%s); %s\n", base.c_str(), FileSystemName(base), disk_base.c_str(),
                FileSystemName(disk_base),
                have_jobs ? "workers: N=1 and the default" : "no --jobs in this build");
    const std::string one_cpu = FirstCpus(1), two_cpus = FirstCpus(2);
    constexpr long long k64MiB = 64ll << 20, k1MiB = 1ll << 20, k1GiB = 1ll << 30;
    // The targets: on the RAM-backed scratch every mode at half of
    // cat's time; pinned, never slower than one worker and at 0.85 of cat
    // on one CPU; on the disk as fast as cat at no more than 1.3 times one
    // worker's CPU time, and a small listing as fast as the safe replace by
    // hand.
    std::vector<Setting> settings = {{dir, "", k64MiB, rounds, true, true, true, 0, 0.5, 0.6}};
    if (!one_cpu.empty()) settings.push_back({dir, one_cpu, k64MiB, rounds, false, false, true, 0, 0.85, 0});
    if (!two_cpus.empty()) settings.push_back({dir, two_cpus, k64MiB, rounds, false, false, true, 0, 0, 0});
    settings.push_back({disk, "", k64MiB, rounds, false, true, true, 1.3, 1.0, 1.0});
    settings.push_back({disk, "", k1MiB, 3 * rounds, false, true, true, 0, 0, 0});
    // 1 GiB: the listings take several GB of the RAM-backed scratch, so only
    // fresh files there (an over-write holds the old and the new listing).
    if (large) {
      settings.push_back({dir, "", k1GiB, std::max(3, rounds / 2), true, false, true, 0, 0.5, 0});
      settings.push_back({disk, "", k1GiB, std::max(3, rounds / 2), false, false, true, 1.3, 1.0, 0});
    }
    bool ok = true;
    for (const Setting& setting : settings)
      if (ok) ok = BenchSize(setting, have_jobs);
    if (ok) ok = BenchPicture(dir, std::max(rounds, 7));
    if (ok) ok = BenchLayout(dir, std::max(rounds, 9), have_jobs);
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench: %s\n", e.what());
    return 1;
  }
}
