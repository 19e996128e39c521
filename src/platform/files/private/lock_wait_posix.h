// Waiting for an flock that another process holds, and saying who it is.
#pragma once

#include <string>

namespace zam::platform {

// Stands for what is left of the run's waits (wait_deadline.h), asked only
// when the lock is held by another, so that taking a free lock starts no
// clock.
inline constexpr int run_waits_left = -1;

// Takes an exclusive flock on fd, trying again for up to wait_ms (or
// run_waits_left) while another holds it: 0 once it is ours, EWOULDBLOCK
// when the wait ran out, else the errno of the failure.  wait_ms is left
// holding the time that was allowed.
int lock_within(int fd, int& wait_ms);

// Why a file whose lock did not come within wait_ms is not written, for
// shown (its path): the holder named, with what to do, when it is a user
// other than us and root, since only they or root can let it go.
std::string held_lock_text(const std::string& shown, int fd, int wait_ms);

}  // namespace zam::platform
