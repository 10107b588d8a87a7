#include "engine/workers.h"

#include <algorithm>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace terevox {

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
  if (how == ParallelOutput::kWritten || how == ParallelOutput::kOrdered || fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) return false;
  rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) return false;
  struct statfs fs {};
  return how == ParallelOutput::kMapped || (fstatfs(fd, &fs) == 0 && fs.f_type == TMPFS_MAGIC);
}

ParallelOutput OutputWay(int fd, uint64_t size, ParallelOutput how) {
  if (MapsBest(fd, size, how)) return ParallelOutput::kMapped;
  return how == ParallelOutput::kWritten ? ParallelOutput::kWritten : ParallelOutput::kOrdered;
}

// Measured on tmpfs and ext4 (random input, listing sizes as below, medians
// of interleaved runs against --jobs=1 on an otherwise busy 15-CPU machine):
//   - tmpfs, mapped windows: the page faults of each window cost more kernel
//     time than write() does for the same pages, and the workers contend
//     for the file's page cache lock; two workers took as long as one
//     (0.15 s for a 369 MB listing) at twice the CPU time, and longer when
//     the CPUs were busy; three or more pay (0.10 s with 3, 0.09 s with 8).
//     Under 12 MB of listing the thread starts eat the gain.
//   - ext4 and every other file system: the writes serialise on the file's
//     inode lock. Positional writes by 8 workers only spin on it (three
//     times the CPU time for the same wall time); by 2 they overlap one
//     worker's formatting with the other's write. In order (kOrdered) the
//     workers take turns at write() and sleep until theirs, at 369 MB:
//       --jobs=1                       0.090 s, CPU 0.158 s (cat: 0.093 s)
//       2 positional writers           0.077 s, CPU 0.149 s
//       2 formatters, 1 writer thread  0.087 s, CPU 0.158 s (its buffers
//                                      reach the writer from another CPU's
//                                      cache; 256 KiB ranges: 0.125 s)
//       2 in turn                      0.080 s, CPU 0.113 s
//       3 in turn / 4 in turn          0.089 s / 0.095 s, CPU 0.15 s
//     so two in turn: the wall time of positional writes at three quarters
//     of the CPU time. At 46 MB any second worker was still slower than one
//     (0.017 s against 0.015 s).
int PayingWorkers(int jobs, uint64_t size, ParallelOutput way) {
  constexpr uint64_t kMappedFrom = uint64_t{12} << 20, kWrittenFrom = uint64_t{128} << 20;
  if (way == ParallelOutput::kMapped) return jobs >= 3 && size >= kMappedFrom ? jobs : 1;
  return size >= kWrittenFrom ? std::min(jobs, 2) : 1;
}

}  // namespace terevox
