#include "base/threads.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace terevox {

namespace {

// The whole-CPU share a cgroup v2 cpu.max grants, rounded up; 0 for none.
int QuotaCpus(std::string_view cpu_max) {
  const size_t space = cpu_max.find(' ');
  if (space == std::string_view::npos) return 0;
  long long quota = 0, period = 0;
  const std::string_view q = cpu_max.substr(0, space), p = cpu_max.substr(space + 1);
  if (std::from_chars(q.data(), q.data() + q.size(), quota).ec != std::errc() ||
      std::from_chars(p.data(), p.data() + p.size(), period).ec != std::errc() || quota <= 0 || period <= 0)
    return 0;  // "max": no quota
  return static_cast<int>(std::min<long long>((quota + period - 1) / period, CPU_SETSIZE));
}

// A small file's text, empty when it cannot be read. (Plain reads: a stream
// cost about a hundredth of a 1 MiB listing's time.)
std::string SmallFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buf[4096];
  for (ssize_t got; (got = read(fd, buf, sizeof buf)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buf, static_cast<size_t>(got));
  }
  close(fd);
  return text;
}

// The cpu.max of this process's cgroup (v2), empty where there is none.
std::string CgroupCpuMax() {
  const std::string cgroups = SmallFile("/proc/self/cgroup");
  for (size_t at = 0; at < cgroups.size();) {
    const size_t end = std::min(cgroups.find('\n', at), cgroups.size());
    const std::string_view line(cgroups.data() + at, end - at);
    if (line.substr(0, 3) == "0::") {
      const std::string cpu_max = SmallFile("/sys/fs/cgroup" + std::string(line.substr(3)) + "/cpu.max");
      return cpu_max.substr(0, cpu_max.find('\n'));
    }
    at = end + 1;
  }
  return {};
}

}  // namespace

int UsableCpus(const cpu_set_t& mask, std::string_view cpu_max) {
  int cpus = std::max(CPU_COUNT(&mask), 1);
  if (const int quota = QuotaCpus(cpu_max); quota > 0) cpus = std::min(cpus, quota);
  return cpus;
}

int DefaultWorkers() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    for (long c = 0; c < std::clamp<long>(online, 1, CPU_SETSIZE); ++c) CPU_SET(static_cast<int>(c), &mask);
  }
  // One CPU is one worker whatever the quota: its files are not read then.
  if (CPU_COUNT(&mask) <= 1) return 1;
  return std::min(UsableCpus(mask, CgroupCpuMax()), 8);
}

std::optional<std::thread> StartMaskedThread(std::function<void()> body, ThreadSignals signals) {
  sigset_t blocked, previous;
  sigfillset(&blocked);
  if (signals == ThreadSignals::kFaultsOnly)
    for (int fault : {SIGBUS, SIGSEGV, SIGFPE, SIGILL}) sigdelset(&blocked, fault);
  pthread_sigmask(SIG_SETMASK, &blocked, &previous);
  std::optional<std::thread> thread;
  try {
    thread.emplace(std::move(body));
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

void RunShares(int shares, const std::function<void(int)>& body) {
  std::vector<std::thread> threads;
  std::vector<int> left;  // shares no thread could take
  for (int k = 1; k < shares; ++k) {
    std::optional<std::thread> t = StartMaskedThread([&body, k] { body(k); });
    if (t) threads.push_back(std::move(*t));
    else left.push_back(k);
  }
  if (shares > 0) body(0);
  for (int k : left) body(k);
  for (std::thread& t : threads) t.join();
}

}  // namespace terevox
