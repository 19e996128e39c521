/*
 * Starts threads off the starter's processor; WorkBeside runs its work there or in finish(), a
 * non-empty work_ meaning it is still to do.
 */
#include "platform/process/threads.h"

#include <system_error>
#include <utility>

#include "platform/process/processors.h"

namespace zam::platform {

int threads_at_once() {
  return usable_processors();
}

std::thread start_thread(std::function<void()> work, int index) {
  std::thread thread(std::move(work));
  move_to_another_processor(thread, index);
  return thread;
}

WorkBeside::WorkBeside(std::function<void()> work, bool on_thread) : work_(std::move(work)) {
  if (!work_ || !on_thread) {
    return;
  }
  try {
    // Passes a copy, so work_ is still there for finish() if the start throws.
    thread_ = start_thread(work_, 0);
    work_ = nullptr;
  } catch (const std::system_error&) {
    // Done by finish() instead.
  }
}

void WorkBeside::finish() {
  if (thread_.joinable()) {
    thread_.join();
  }
  if (work_) {
    const std::function<void()> work = std::move(work_);
    // Emptied before the call, so a repeated finish() does nothing, even after work throws.
    work_ = nullptr;
    work();
  }
}

}  // namespace zam::platform
