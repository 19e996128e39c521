#include "platform/process/wait_deadline.h"

#include <atomic>
#include <chrono>

namespace zam::platform {

int wait_ms_left() {
  using Clock = std::chrono::steady_clock;
  // Outputs drawn on another thread wait too: the first to ask starts it.
  static std::atomic<Clock::rep> deadline{0};  // 0: not started
  const Clock::time_point now = Clock::now();
  Clock::rep unset = 0;
  const Clock::rep mine =
      (now + std::chrono::milliseconds(run_wait_limit_ms)).time_since_epoch().count();
  deadline.compare_exchange_strong(unset, mine);
  const Clock::time_point ends{Clock::duration(deadline.load())};
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(ends - now).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace zam::platform
