// The clock: the local date and time, monotonic time and waiting.  Everything that
// asks the time asks here, so that one stand-in clock (set_clock_source)
// replaces all of it.
#pragma once

namespace zam::platform {

// The local date: year counted from 1900, month 0 to 11, day 1 to 31.
struct LocalDate {
  int years_since_1900 = 0;
  int month0 = 0;
  int day = 1;
};
LocalDate local_date();

// The local date and time of day, and how far the time zone is ahead of UTC:
// enough to name the instant that a run's date was read at.
struct LocalTime {
  LocalDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int utc_offset_minutes = 0;  // west of Greenwich: negative
};
LocalTime local_time();

// Milliseconds from an arbitrary start; never goes back.
long long monotonic_ms();

// The same, cheap enough to read on every console change (no hardware read),
// but moving only once a kernel tick: it may be behind monotonic_ms() by up
// to coarse_lag_ms().  Without such a clock, or with ticks longer than 16 ms,
// it is monotonic_ms() itself, with no lag.
long long coarse_monotonic_ms();
int coarse_lag_ms();

// Waits delay_ms milliseconds (nothing for 0 or less).
void sleep_ms(int delay_ms);

// What stands in for the system clock, all three readings and the wait.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual LocalDate local_date() = 0;
  // A stand-in clock that gives only a date gives its midnight, in UTC.
  virtual LocalTime local_time() {
    return LocalTime{local_date()};
  }
  virtual long long monotonic_ms() = 0;
  virtual void sleep_ms(int delay_ms) = 0;
};

// Puts source in place of the system clock (nullptr: the system clock again)
// and returns the one it replaces.  The source is not owned.
ClockSource* set_clock_source(ClockSource* source);

}  // namespace zam::platform
