// Decoding speed against listing speed, per byte of the binary, with the
// real terevox binary: a random input is listed (terevox IN LISTING) and the
// listing decoded back (terevox --decode LISTING OUT), in whole-file byte,
// word and dword mode and in block mode, and in some other syntaxes, and
// once with the listing coming through a pipe; the bytes that come back are
// checked, and the decoder's peak memory is shown. Both directions use the
// same number of threads (the online CPUs, at most 8: the listing is told so
// with --jobs), write a fresh file each run, and alternate round by round;
// the figures are medians. --decoder=BINARY decodes, --lister=BINARY lists
// with another terevox build (an older one, to compare).
//
//   bench_decode [--rounds=N] [--mib=N] [--decoder=BINARY] [--lister=BINARY] [DIR]
//   (scratch in DIR, default /dev/shm or $TMPDIR)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "child.h"

namespace {

constexpr long long kMaxSize = 9999;  // the most --maxsize takes

using bench::FileSize;
using bench::Median;
using bench::Timing;

// One run of every mode, in a scratch directory of its own under `base`.
int Run(const std::string& base, int rounds, long long mib, const std::string& decoder, const std::string& lister) {
  const long threads = std::clamp<long>(sysconf(_SC_NPROCESSORS_ONLN), 1, 8);
  const terevox::testing_support::ScratchDir scratch(base, "terevox-bench-decode");
  const std::string dir = scratch.path().string();
  const std::string input = dir + "/input.bin", listing = dir + "/listing.asm", back = dir + "/back.bin";
  // A square picture whose side is a multiple of 64, so that 64 x 64 blocks
  // cover it exactly.
  long long side = 64;
  while ((side + 64) * (side + 64) <= mib << 20) side += 64;
  const long long bytes = side * side;
  // Written and compared a band at a time: this process stays small, and
  // the decoder's peak memory is its own.
  const size_t band = static_cast<size_t>(64 * side);
  std::string data(band, '\0');
  {
    std::ofstream f(input, std::ios::binary);
    std::mt19937_64 rng(1997);
    for (long long done = 0; done < bytes; done += static_cast<long long>(band)) {
      for (size_t k = 0; k + 8 <= band; k += 8) {
        const uint64_t w = rng();
        std::memcpy(&data[k], &w, 8);
      }
      f.write(data.data(), static_cast<std::streamsize>(band));
    }
  }
  const int blocks = static_cast<int>(side / 64);
  // Whether `back` holds the input (whole file) or the block grid in listing
  // order (block after block, each row by row).
  auto same = [&](bool grid) {
    std::ifstream in(input, std::ios::binary), out(back, std::ios::binary);
    std::string expected(band, '\0'), got(band, '\0');
    for (long long done = 0; done < bytes; done += static_cast<long long>(band)) {
      in.read(data.data(), static_cast<std::streamsize>(band));
      out.read(got.data(), static_cast<std::streamsize>(band));
      if (!in || !out) return false;
      if (grid) {
        size_t at = 0;
        for (int z = 0; z < blocks; ++z)
          for (int y = 0; y < 64; ++y, at += 64) std::memcpy(&expected[at], &data[static_cast<size_t>(y * side + z * 64)], 64);
      } else {
        expected = data;
      }
      if (got != expected) return false;
    }
    return out.peek() == std::char_traits<char>::eof();
  };

  struct Mode {
    const char* name;
    std::vector<std::string> options;
    bool grid;
    // The listing goes through a pipe both ways: written to one (| cat >
    // LISTING) and read back from one (cat LISTING |), so that both
    // directions pay the pipe.
    bool pipe = false;
  };
  const std::string n = std::to_string(blocks), width = std::to_string(side);
  const Mode modes[] = {
      {"whole byte", {"--type=byte"}, false},
      {"whole word", {"--type=word"}, false},
      {"whole dword", {"--type=dword"}, false},
      {"block 64x64", {"--mode=block", "--blocksize-x=64", "--blocksize-y=64", "--blockspace=0", "--blocknumber-x=" + n,
                       "--blocknumber-y=" + n, "--maxsize=" + width},
       true},
      {"nasm byte", {"--syntax=nasm"}, false},
      {"gas dword", {"--syntax=gas", "--type=dword"}, false},
      {"c byte", {"--syntax=c"}, false},
      {"byte, pipe", {"--type=byte"}, false, true},
  };

  std::printf("input: %.1f MB random bytes (%lld x %lld), median of %d rounds, scratch %s, %ld threads each way\n",
              bytes / 1e6, side, side, rounds, base.c_str(), threads);
  if (decoder != TEREVOX_BINARY) std::printf("decoder: %s\n", decoder.c_str());
  if (lister != TEREVOX_BINARY) std::printf("lister: %s\n", lister.c_str());
  std::printf("\n");
  std::printf("%-12s %10s %12s %12s %12s %12s %8s %10s\n", "mode", "listing MB", "list ns/B", "decode ns/B",
              "list MB/s", "decode MB/s", "ratio", "decode MiB");
  bool all_met = true, all_right = true;
  for (const Mode& m : modes) {
    if (m.grid && side > kMaxSize) {
      std::printf("%-12s (skipped: a row of %lld bytes is more than --maxsize takes)\n", m.name, side);
      continue;
    }
    std::vector<double> list_s, decode_s;
    long rss = 0;
    for (int r = 0; r < rounds; ++r) {
      std::vector<std::string> args = {lister, "--jobs=" + std::to_string(threads)};
      args.insert(args.end(), m.options.begin(), m.options.end());
      args.push_back(input);
      unlink(listing.c_str());
      if (m.pipe) {
        std::string command = "exec";
        for (size_t i = 0; i < args.size(); ++i) command += " \"$" + std::to_string(i + 2) + "\"";
        args.insert(args.begin(), {"/bin/sh", "-c", command + " - | cat > \"$1\"", "sh", listing});
      } else {
        args.push_back(listing);
      }
      list_s.push_back(bench::RunOrThrow(args).seconds);
      unlink(back.c_str());
      const Timing t = m.pipe ? bench::RunOrThrow({"/bin/sh", "-c", "cat \"$1\" | exec \"$2\" --decode - \"$3\"", "sh",
                                                  listing, decoder, back})
                              : bench::RunOrThrow({decoder, "--decode", listing, back});
      decode_s.push_back(t.seconds);
      rss = std::max(rss, t.max_rss_kib);
    }
    const bool right = same(m.grid);
    all_right = all_right && right;
    const double list = Median(list_s), decode = Median(decode_s);
    const double per_byte = static_cast<double>(bytes);
    all_met = all_met && decode <= list;
    std::printf("%-12s %10.1f %12.2f %12.2f %12.1f %12.1f %7.2fx %10.1f%s\n", m.name, FileSize(listing) / 1e6,
                list * 1e9 / per_byte, decode * 1e9 / per_byte, per_byte / list / 1e6, per_byte / decode / 1e6,
                list / decode, rss / 1024.0, right ? "" : "  WRONG BYTES");
  }
  std::printf("\nratio = listing time / decoding time (above 1: decoding is faster per byte)\n");
  std::printf("decoding at least as fast per byte as listing: %s\n", all_met ? "met" : "MISSED");
  std::printf("decoded bytes equal the listed bytes: %s\n", all_right ? "yes" : "NO");
  return all_right ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "bench_decode [--rounds=N] [--mib=N] [--decoder=BINARY] [--lister=BINARY] [DIR]";
  int rounds = 3;
  long long mib = 64;
  std::string base, decoder = TEREVOX_BINARY, lister = TEREVOX_BINARY;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(a.c_str() + 9));
    else if (a.rfind("--mib=", 0) == 0) mib = std::max(1, std::atoi(a.c_str() + 6));
    else if (a.rfind("--decoder=", 0) == 0) decoder = a.substr(10);
    else if (a.rfind("--lister=", 0) == 0) lister = a.substr(9);
    else bench::TakeOperand(a, kUsage, base);
  }
  if (base.empty()) base = bench::DefaultScratchBase();
  try {
    return Run(base, rounds, mib, decoder, lister);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench: %s\n", e.what());
    return 1;
  }
}
