// The default worker count follows the CPUs the process may use: its
// affinity mask (taskset, a cpuset) and its cgroup's cpu quota.
#include <gtest/gtest.h>

#include <algorithm>
#include <sched.h>
#include <string_view>

#include "base/threads.h"

namespace terevox {
namespace {

cpu_set_t MaskOf(int cpus) {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  for (int c = 0; c < cpus; ++c) CPU_SET(c * 2, &mask);  // not the first ones only
  return mask;
}

TEST(Workers, UsableCpusTakeTheMaskAndTheQuota) {
  const struct {
    int mask_cpus;
    std::string_view cpu_max;
    int want;
  } cases[] = {
      {1, "", 1},
      {2, "", 2},
      {12, "", 12},
      {0, "", 1},                     // an empty mask still runs on one
      {12, "max 100000", 12},         // no quota
      {12, "200000 100000", 2},       // two CPUs' time
      {12, "150000 100000", 2},       // a part of a CPU counts whole
      {12, "50000 100000", 1},
      {2, "800000 100000", 2},        // the mask is the smaller
      {12, "nonsense", 12},           // unreadable: no quota
      {12, "0 100000", 12},
  };
  for (const auto& c : cases) {
    const cpu_set_t mask = MaskOf(c.mask_cpus);
    EXPECT_EQ(UsableCpus(mask, c.cpu_max), c.want) << c.mask_cpus << " '" << c.cpu_max << "'";
  }
}

// What `taskset -c N` does to the program, done to this thread.
TEST(Workers, DefaultFollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int pinned = DefaultWorkers();
  sched_setaffinity(0, sizeof saved, &saved);
  EXPECT_EQ(pinned, 1);
  EXPECT_LE(DefaultWorkers(), std::min(CPU_COUNT(&saved), 8));
}

}  // namespace
}  // namespace terevox
