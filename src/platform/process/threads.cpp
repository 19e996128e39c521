/*
 * Starts worker threads and asks for each to be moved to another processor before handing it to
 * the caller.
 */
#include "platform/process/threads.h"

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

}  // namespace zam::platform
