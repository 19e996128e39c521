// Threads that work beside the calling one.
#pragma once

#include <functional>
#include <thread>

namespace zam::platform {

// How many threads of this process can run at once, at least 1.
int threads_at_once();

// Starts work on a new thread.  A thread just started waits for the
// processor that its starter runs on, even while others are idle, until the
// system moves it some milliseconds later; so it is moved at once to the
// index-th of the other processors that the process may run on (by turns),
// and may run on any of them afterwards.  Throws std::system_error, as
// std::thread does, when no thread can be started.
std::thread start_thread(std::function<void()> work, int index);

// Work done beside the calling thread where a thread can be had: started on
// one at construction (by start_thread, index 0), or, when none can be
// started or on_thread is false, done on the calling thread by finish().
// Either way it is done once finish() has returned; the destructor finishes
// it too.  Empty work does nothing.
class WorkBeside {
 public:
  WorkBeside(std::function<void()> work, bool on_thread);
  ~WorkBeside() {
    finish();
  }
  WorkBeside(const WorkBeside&) = delete;
  WorkBeside& operator=(const WorkBeside&) = delete;

  void finish();

 private:
  std::function<void()> work_;
  std::thread thread_;
};

}  // namespace zam::platform
