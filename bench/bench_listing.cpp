// Conversion speed and peak memory of the real terevox binary on a 64 MiB
// random input, in whole-file byte, word and dword mode and in block mode,
// against `xxd -i` on the same input and `cat` copying a file of the
// listing's size, all on this machine in one run.
//
//   bench_listing [DIR]   (scratch files go to DIR, default $TMPDIR or /tmp)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr long long kInputBytes = 64ll << 20;
constexpr int kRepeats = 3;

struct Timing {
  double seconds = 0;
  long max_rss_kib = 0;
  int status = -1;
};

// Runs argv with standard output to `stdout_path` (or /dev/null); the time
// and peak resident memory of the child.
Timing RunChild(const std::vector<std::string>& args, const std::string& stdout_path) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(stdout_path.empty() ? "/dev/null" : stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Timing t;
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.max_rss_kib = usage.ru_maxrss;
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return t;
}

// Best of kRepeats; the output file is removed before each run.
Timing Best(const std::vector<std::string>& args, const std::string& output, const std::string& stdout_path = "") {
  Timing best;
  for (int k = 0; k < kRepeats; ++k) {
    unlink(output.c_str());
    const Timing t = RunChild(args, stdout_path);
    if (t.status != 0) {
      std::fprintf(stderr, "bench: %s failed with status %d\n", args[0].c_str(), t.status);
      std::exit(1);
    }
    if (k == 0 || t.seconds < best.seconds) best.seconds = t.seconds;
    if (t.max_rss_kib > best.max_rss_kib) best.max_rss_kib = t.max_rss_kib;
  }
  best.status = 0;
  return best;
}

long long FileSize(const std::string& path) {
  struct stat sb {};
  return stat(path.c_str(), &sb) == 0 ? static_cast<long long>(sb.st_size) : -1;
}

double MB(long long bytes) { return static_cast<double>(bytes) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  std::string base = argc > 1 ? argv[1] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  std::string dir = base + "/terevox-bench-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("bench: mkdtemp");
    return 1;
  }
  const std::string input = dir + "/input.bin", listing = dir + "/listing.asm";
  const std::string copy_src = dir + "/cat-source", copy_dst = dir + "/cat-copy", xxd_out = dir + "/xxd.out";

  {
    std::vector<uint64_t> data(kInputBytes / 8);
    std::mt19937_64 rng(1997);
    for (uint64_t& w : data) w = rng();
    FILE* f = std::fopen(input.c_str(), "wb");
    if (f == nullptr || std::fwrite(data.data(), 1, kInputBytes, f) != static_cast<size_t>(kInputBytes)) {
      std::perror("bench: writing the input");
      return 1;
    }
    std::fclose(f);
  }

  struct Mode {
    const char* name;
    std::vector<std::string> options;
  };
  // The block grid covers the input: 128 x 128 blocks of 64 x 64 bytes in
  // picture lines of 8192 bytes.
  const Mode modes[] = {
      {"whole byte", {"--type=byte"}},
      {"whole word", {"--type=word"}},
      {"whole dword", {"--type=dword"}},
      {"block 64x64 x 128x128", {"--mode=block", "--blocksize-x=64", "--blocksize-y=64", "--blockspace=0",
                                 "--blocknumber-x=128", "--blocknumber-y=128", "--maxsize=8192"}},
  };

  std::printf("input: %.1f MB random bytes, best of %d runs each\n\n", MB(kInputBytes), kRepeats);
  std::printf("%-24s %9s %12s %10s %11s %9s\n", "run", "seconds", "output MB", "input MB/s", "output MB/s",
              "peak MiB");
  double byte_seconds = 0;
  long long byte_listing = 0;
  long peak_kib = 0;
  for (const Mode& m : modes) {
    std::vector<std::string> args = {TEREVOX_BINARY};
    args.insert(args.end(), m.options.begin(), m.options.end());
    args.push_back(input);
    args.push_back(listing);
    const Timing t = Best(args, listing);
    const long long out = FileSize(listing);
    std::printf("%-24s %9.3f %12.1f %10.1f %11.1f %9.1f\n", m.name, t.seconds, MB(out), MB(kInputBytes) / t.seconds,
                MB(out) / t.seconds, t.max_rss_kib / 1024.0);
    if (t.max_rss_kib > peak_kib) peak_kib = t.max_rss_kib;
    if (byte_seconds == 0) {
      byte_seconds = t.seconds;
      byte_listing = out;
      if (std::rename(listing.c_str(), copy_src.c_str()) != 0) {
        std::perror("bench: keeping the byte listing");
        return 1;
      }
    }
  }

  const Timing xxd = Best({"xxd", "-i", input}, xxd_out, xxd_out);
  std::printf("%-24s %9.3f %12.1f %10.1f %11.1f %9.1f\n", "xxd -i", xxd.seconds, MB(FileSize(xxd_out)),
              MB(kInputBytes) / xxd.seconds, MB(FileSize(xxd_out)) / xxd.seconds, xxd.max_rss_kib / 1024.0);
  const Timing cat = Best({"cat", copy_src}, copy_dst, copy_dst);
  std::printf("%-24s %9.3f %12.1f %10s %11.1f %9.1f\n", "cat (byte listing size)", cat.seconds, MB(byte_listing),
              "-", MB(byte_listing) / cat.seconds, cat.max_rss_kib / 1024.0);

  const double vs_xxd = xxd.seconds / byte_seconds;
  const double vs_cat = byte_seconds / cat.seconds;
  std::printf("\nwhole byte vs xxd -i : %.1fx faster (target at least 20x)  %s\n", vs_xxd,
              vs_xxd >= 20 ? "met" : "MISSED");
  std::printf("whole byte vs cat    : %.2fx the time of cat (target at most 2x)  %s\n", vs_cat,
              vs_cat <= 2 ? "met" : "MISSED");
  std::printf("peak memory          : %.1f MiB (target below 16 MiB)  %s\n", peak_kib / 1024.0,
              peak_kib < 16 * 1024 ? "met" : "MISSED");

  for (const std::string& f : {input, listing, copy_src, copy_dst, xxd_out}) unlink(f.c_str());
  rmdir(dir.c_str());
  return 0;
}
