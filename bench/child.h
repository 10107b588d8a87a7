// What the benchmark programs share: running a child (the terevox binary,
// cat, xxd) for its time and peak memory, and the figures taken from runs.
#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/scratch.h"

extern char** environ;

namespace bench {

struct Timing {
  double seconds = 0;
  double cpu_seconds = 0;  // user and system
  long max_rss_kib = 0;
  int status = -1;  // exit status, -1 when it did not exit normally
};

// The child's peak memory starts from this process's: posix_spawn runs the
// child in this process's memory until its exec, and the exec keeps the
// peak of that memory as the child's. Setting this process's peak back to
// what it holds now (after a picture or an input was made and freed) keeps
// an earlier stage of the benchmark out of the child's figure.
inline void ResetPeakMemory() {
  malloc_trim(0);
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// Runs args (looked up in PATH) with standard output to `stdout_path`
// (/dev/null when empty). posix_spawn, not fork: a forked copy of the
// benchmark (which may hold a whole input) would count towards the child's
// peak memory.
inline Timing RunChild(const std::vector<std::string>& args, const std::string& stdout_path = "") {
  ResetPeakMemory();
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t out;
  posix_spawn_file_actions_init(&out);
  posix_spawn_file_actions_addopen(&out, STDOUT_FILENO, stdout_path.empty() ? "/dev/null" : stdout_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &out, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&out);
  Timing t;
  if (spawned != 0) return t;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.max_rss_kib = usage.ru_maxrss;
  t.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return t;
}

// A run whose failure makes the figures meaningless. Thrown, not exit():
// the scratch directory's destructor must still run.
struct ChildFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// RunChild for a run that must succeed: throws ChildFailed naming the
// command.
inline Timing RunOrThrow(const std::vector<std::string>& args, const std::string& stdout_path = "") {
  const Timing t = RunChild(args, stdout_path);
  if (t.status != 0) {
    std::string command;
    for (const std::string& a : args) command += (command.empty() ? "" : " ") + a;
    throw ChildFailed(command + " failed with status " + std::to_string(t.status));
  }
  return t;
}

// The default scratch: /dev/shm where it is a writable directory (RAM, so
// that no disk sets the pace), else $TMPDIR or /tmp.
inline std::string DefaultScratchBase() {
  struct stat sb {};
  if (stat("/dev/shm", &sb) == 0 && S_ISDIR(sb.st_mode) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// The command line's one operand (DIR) or an option it does not know:
// --help prints the usage and ends the program with 0, any other option
// is a usage error (2), so that a typo is never taken as the scratch
// directory.
inline void TakeOperand(const std::string& arg, const char* usage, std::string& dir) {
  if (arg == "--help" || arg == "-h") {
    std::printf("usage: %s\n", usage);
    std::exit(0);
  }
  if (!arg.empty() && arg[0] == '-') {
    std::fprintf(stderr, "bench: unknown option '%s'\nusage: %s\n", arg.c_str(), usage);
    std::exit(2);
  }
  dir = arg;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The size of a file, -1 when it cannot be taken.
inline long long FileSize(const std::string& path) {
  struct stat sb {};
  return stat(path.c_str(), &sb) == 0 ? static_cast<long long>(sb.st_size) : -1;
}

}  // namespace bench
