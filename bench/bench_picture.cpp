// Pictures in: how long the real terevox binary takes to decode a large
// picture of each format (terevox --info FILE) and how much memory beyond
// the decoded picture it needs: peak resident memory minus the pixels
// (width x height bytes) minus what --info on a tiny raw file takes. The
// same for the block-mode preview alone (--mode=block --preview=PNG FILE),
// which decodes the picture, draws the grid over it and writes the PNG.
//
//   bench_picture [--size=WxH] [--rounds=N] [DIR]   (scratch in DIR, default /dev/shm or $TMPDIR)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/picture_files.h"
#include "support/scratch.h"

#include "child.h"

namespace {

using bench::Timing;

using namespace terevox::testing_support;

double ReadSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) : 0;
}

// Every format once, with its files in `dir`.
void Run(const std::string& dir, uint32_t width, uint32_t height, int rounds) {
  // Each file is made in a child of its own, so that this process stays
  // small: a spawned child counts the memory it shares before its exec.
  using Maker = std::string (*)(const Sprite& s);
  const struct {
    const char* name;
    unsigned colours;
    Maker make;
  } files[] = {
      {"PCX 8-bit RLE", 256, [](const Sprite& s) { return PcxFile(s); }},
      {"PCX 4 planes", 16, [](const Sprite& s) { return PcxFile(s, {.depth = 1, .planes = 4}); }},
      {"BMP 8-bit", 256, [](const Sprite& s) { return BmpFile(s); }},
      {"BMP RLE8", 256, [](const Sprite& s) { return BmpFile(s, {.compression = 1}); }},
      {"PNG indexed", 256, [](const Sprite& s) { return PngFile(s, {.idat_bytes = 8192}); }},
      {"PNG true colour", 256, [](const Sprite& s) { return PngFile(s, {.kind = PngKind::kRgb, .idat_bytes = 8192}); }},
      {"GIF", 256, [](const Sprite& s) { return GifFile(s); }},
      {"PBM ByteRun1", 256, [](const Sprite& s) { return IffFile(s); }},
      {"ILBM 8 planes", 256, [](const Sprite& s) { return IffFile(s, {.ilbm = true}); }},
  };
  const std::string tiny = dir + "/bench_picture_tiny.bin";
  WriteFile(tiny, "raw");
  const long base = bench::RunOrThrow({TEREVOX_BINARY, "--info", tiny}).max_rss_kib;
  const double pixels_mib = static_cast<double>(width) * height / (1 << 20);
  std::printf("%u x %u pixels (%.1f MiB decoded), median of %d rounds; --info on a tiny raw file: %.1f MiB\n",
              width, height, pixels_mib, rounds, base / 1024.0);
  std::printf("%-18s %9s %9s %9s %14s %11s %14s\n", "format", "file MiB", "info ms", "peak MiB", "beyond pixels",
              "preview ms", "beyond pixels");
  const std::string path = dir + "/bench_picture.img";
  const std::string png = dir + "/bench_picture.png";
  // Median time and peak memory beyond the pixels of one command.
  auto measure = [&](std::vector<std::string> argv, double& ms, double& beyond) {
    std::vector<double> times;
    long rss = 0;
    for (int r = 0; r < rounds; ++r) {
      const Timing t = bench::RunOrThrow(argv);
      times.push_back(t.seconds);
      rss = std::max(rss, t.max_rss_kib);
    }
    std::sort(times.begin(), times.end());
    ms = times[times.size() / 2] * 1000;
    beyond = (rss - base) / 1024.0 - pixels_mib;
    return rss;
  };
  for (const auto& f : files) {
    std::fflush(stdout);
    const pid_t maker = fork();
    if (maker == 0) {
      WriteFile(path, f.make(Bands(width, height, f.colours)));
      _exit(0);
    }
    int status = 0;
    waitpid(maker, &status, 0);
    double info_ms = 0, info_beyond = 0, preview_ms = 0, preview_beyond = 0;
    const long rss = measure({TEREVOX_BINARY, "--info", path}, info_ms, info_beyond);
    measure({TEREVOX_BINARY, "--mode=block", "--preview=" + png, path}, preview_ms, preview_beyond);
    std::printf("%-18s %9.1f %9.1f %9.1f %10.1f MiB %11.1f %10.1f MiB\n", f.name, ReadSize(path) / 1048576.0, info_ms,
                rss / 1024.0, info_beyond, preview_ms, preview_beyond);
    std::remove(path.c_str());
    std::remove(png.c_str());
  }
  std::remove(tiny.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "bench_picture [--size=WxH] [--rounds=N] [DIR]";
  uint32_t width = 4096, height = 4096;
  int rounds = 3;
  std::string base;
  for (int i = 1; i < argc; ++i) {
    if (std::sscanf(argv[i], "--size=%ux%u", &width, &height) == 2) continue;
    if (std::sscanf(argv[i], "--rounds=%d", &rounds) == 1) continue;
    bench::TakeOperand(argv[i], kUsage, base);
  }
  if (base.empty()) base = bench::DefaultScratchBase();
  try {
    const ScratchDir scratch(base, "terevox-bench-picture");
    Run(scratch.path().string(), width, height, std::max(1, rounds));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench: %s\n", e.what());
    return 1;
  }
}
