#include <pthread.h>
#include <sched.h>

#include <vector>

#include "platform/process/processors.h"

namespace zam::platform {

int usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    return 1;
  }
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

void move_to_another_processor(std::thread& thread, int index) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (!thread.joinable() || sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    return;
  }
  const int here = sched_getcpu();
  std::vector<int> others;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed) && cpu != here) {
      others.push_back(cpu);
    }
  }
  if (others.empty() || index < 0) {
    return;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(others[static_cast<std::size_t>(index) % others.size()], &one);
  // Moving a thread that waits for a processor is done before the call
  // returns; freed again at once, it stays where it was moved.
  pthread_t handle = thread.native_handle();
  if (pthread_setaffinity_np(handle, sizeof one, &one) == 0) {
    pthread_setaffinity_np(handle, sizeof allowed, &allowed);
  }
}

}  // namespace zam::platform
