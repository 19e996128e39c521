// The processors that the process may run on.
#pragma once

#include <thread>

namespace zam::platform {

// How many processors this process may run on (its affinity mask), at
// least 1.
int usable_processors();
// A thread just started waits for the processor that its starter runs on,
// even while others are idle, until the system moves it some milliseconds
// later: this moves it at once to the index-th of the processors the process
// may run on, the calling thread's apart (by turns).  It may still run on any
// of them afterwards.  Nothing on Windows.
void move_to_another_processor(std::thread& thread, int index);

}  // namespace zam::platform
