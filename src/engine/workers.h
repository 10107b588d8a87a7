// The one home of what every parallel stage (listing, decoder, the
// background writer) shares: how many workers to start, how to start a
// thread that leaves the ending signals to the calling thread, and whether a
// regular file takes mapped windows or pwrite.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <sched.h>
#include <string_view>
#include <thread>

namespace terevox {

// The CPUs that `mask` (an affinity mask) lets the process run on, fewer
// when `cpu_max` (a cgroup's cpu.max, "QUOTA PERIOD" or "max PERIOD"; empty
// when there is none) grants less than that many CPUs' time; at least 1.
int UsableCpus(const cpu_set_t& mask, std::string_view cpu_max = {});

// Workers when none are asked for: the CPUs this process may use (its
// affinity mask, as taskset and cpusets set it, and its cgroup's cpu quota),
// at most 8.
int DefaultWorkers();

// Which signals a started thread blocks: every signal but the faults' own
// (a SIGBUS under a mapped window is caught where it happens), or every
// signal at all.
enum class ThreadSignals : uint8_t { kFaultsOnly, kNone };

// Starts `body` on a thread that takes no signals but those `signals`
// allows, so that window size, terminal stop and ending signals keep
// reaching the calling thread, and a full file is an EFBIG from the write,
// not a SIGXFSZ that ends the program. Empty when no thread can be started
// (a process limit, a pids cgroup): the caller does the work itself.
std::optional<std::thread> StartMaskedThread(std::function<void()> body,
                                             ThreadSignals signals = ThreadSignals::kFaultsOnly);

// How workers put their output into a regular file: formatted in shared
// mappings of the file, or formatted in a buffer and then written with
// pwrite (kWritten) or, one range after the other, with write() by the
// worker whose turn it is (kOrdered); kFastest takes whichever was measured
// faster on the file's file system.
enum class ParallelOutput : uint8_t { kFastest, kMapped, kWritten, kOrdered };

// Whether `fd`, a regular file that will grow to `size` bytes (the largest
// value when the size is not known in advance), is best filled through
// mapped windows.
bool MapsBest(int fd, uint64_t size = std::numeric_limits<uint64_t>::max(),
              ParallelOutput how = ParallelOutput::kFastest);

// The way `how` (kFastest: the measured best) puts a listing of `size`
// bytes into `fd`: kMapped, kWritten or kOrdered, never kFastest.
ParallelOutput OutputWay(int fd, uint64_t size, ParallelOutput how = ParallelOutput::kFastest);

// Of at most `jobs` workers, how many a listing of `size` bytes put into
// its file `way` (see OutputWay) is fastest with; 1 is the single ordered
// writer. `jobs` is a ceiling, never a demand.
int PayingWorkers(int jobs, uint64_t size, ParallelOutput way);

}  // namespace terevox
