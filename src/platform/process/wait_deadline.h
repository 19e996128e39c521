// One limit for all of a run's waits on other processes: a lock that another
// holds, a FIFO whose reader is slow.  Each output waiting its own limit in
// turn, a reader holding seven outputs would hold the run seven times as long.
#pragma once

namespace zam::platform {

// How long the waits of one process may take in all.
inline constexpr int run_wait_limit_ms = 30000;

// Milliseconds left of the waits: the first call starts the clock, so that
// an editor left open for an hour still waits its full limit on a save; each
// later call gets what is left, 0 once it is spent.  Real time, whatever
// clock stands in for the screens'.
int wait_ms_left();

}  // namespace zam::platform
