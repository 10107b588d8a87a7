// Threads as every parallel stage starts them (the listing's workers, the
// background writer, the decoders of listings and of pictures): how many the
// process may use, and a start that leaves the signals to the calling thread.
#pragma once

#include <cstdint>
#include <functional>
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

// Runs body(k) for every k in [0, shares): share 0 on the calling thread,
// the others on threads of their own (StartMaskedThread), each share that no
// thread could take on the calling thread after its own; returns when all
// are done.
void RunShares(int shares, const std::function<void(int)>& body);

}  // namespace terevox
