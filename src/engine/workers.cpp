#include "engine/workers.h"

#include <algorithm>
#include <csignal>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
#include <unistd.h>

namespace terevox {

int DefaultWorkers() {
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  return static_cast<int>(std::clamp<long>(cpus, 1, 8));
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

// Measured with 8 workers on a 369 MB listing: on tmpfs the mapped windows
// take a third of pwrite's time (a posix_fallocate of the whole file first
// makes them as slow as pwrite again: it allocates under the file's lock);
// on ext4 as long as pwrite or twice as long. Other file systems keep the
// pwrite that every file system does well.
// An output past the file size limit (ulimit -f) is not mapped either: the
// ftruncate that sizes the file would raise SIGXFSZ on the calling thread,
// where the workers' pwrite fails with EFBIG.
bool MapsBest(int fd, uint64_t size, ParallelOutput how) {
  struct stat sb {};
  if (how == ParallelOutput::kWritten || fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) return false;
  rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) return false;
  struct statfs fs {};
  return how == ParallelOutput::kMapped || (fstatfs(fd, &fs) == 0 && fs.f_type == TMPFS_MAGIC);
}

}  // namespace terevox
