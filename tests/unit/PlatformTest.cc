#include <gtest/gtest.h>
#include <sched.h>

#include <array>
#include <cstddef>
#include <vector>

#include "runtime/Platform.h"

namespace {

using runtime::ProcessorCount;
using runtime::RunTogether;
using runtime::Task;

// Counts its runs and leaves a mark that the caller must see once all ended.
class CountingTask final : public Task {
 public:
  void Run() override {
    ++runs;
    for (std::size_t k = 0; k < marks.size(); ++k) marks[k] = k + 1;
  }
  int runs = 0;
  std::array<std::size_t, 512> marks{};
};

// Every task runs once and what it wrote is seen, from none to more tasks
// than threads are started for.
TEST(RunTogether, RunsEveryTaskOnceAndShowsItsWork) {
  for (const std::size_t count : {0U, 1U, 2U, 8U, 16U, 17U, 18U, 40U}) {
    std::vector<CountingTask> work(count);
    std::vector<Task*> tasks;
    for (CountingTask& task : work) tasks.push_back(&task);
    RunTogether(tasks);
    for (std::size_t k = 0; k < count; ++k) {
      EXPECT_EQ(work[k].runs, 1) << "task " << k << " of " << count;
      EXPECT_EQ(work[k].marks.back(), work[k].marks.size()) << "task " << k << " of " << count;
    }
  }
}

// The count follows the processors the process is bound to, not those the
// machine has.
TEST(ProcessorCount, CountsTheProcessorsAllowed) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(ProcessorCount(), static_cast<std::size_t>(CPU_COUNT(&allowed)));
  std::size_t first = 0;
  while (CPU_ISSET(first, &allowed) == 0) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const std::size_t bound = ProcessorCount();
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(bound, 1U);
}

}  // namespace
