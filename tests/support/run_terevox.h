// Runs the built terevox binary as a child process for the command-line
// tests: its exit status and what it wrote to stdout and stderr.
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/scratch.h"

namespace terevox {

struct Outcome {
  int status = -1;  // exit status; -1 when it hung and was killed
  std::string out, err;
};

// The child's status when the user nobody cannot reach the binary (a build
// under /root): the caller skips rather than fails.
constexpr int kCannotRunAsNobody = 125;

// Runs terevox with `args` and SOURCE_DATE_EPOCH fixed. Standard output goes
// to `stdout_path` when given (opened without truncation), else it is
// collected; `logs` is a directory for the collected streams. `as_nobody`:
// when the tests run as root, the program runs as the user nobody, so that
// file permissions apply to it. `env`: more variables, NAME=VALUE.
inline Outcome RunTerevox(const std::vector<std::string>& args, const std::filesystem::path& logs,
                          const std::string& stdout_path = "", bool as_nobody = false,
                          const std::vector<std::string>& env = {}) {
  const std::string out_file = logs / ".stdout", err_file = logs / ".stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = stdout_path.empty() ? open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                      : open(stdout_path.c_str(), O_WRONLY | O_APPEND);
    const int e = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    if (as_nobody && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(126);
    if (as_nobody && access(TEREVOX_BINARY, X_OK) != 0) _exit(kCannotRunAsNobody);
    std::vector<char*> argv{const_cast<char*>(TEREVOX_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("SOURCE_DATE_EPOCH", "1709640000", 1);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execv(TEREVOX_BINARY, argv.data());
    _exit(127);
  }
  Outcome r;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return r;  // hung
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (stdout_path.empty()) r.out = testing_support::ReadFile(out_file);
  r.err = testing_support::ReadFile(err_file);
  std::filesystem::remove(out_file);
  std::filesystem::remove(err_file);
  return r;
}

}  // namespace terevox
