// A clock for tests, in place of the system's while it lives: a fixed date,
// and time that moves only by the waits, which it keeps.
#pragma once

#include <vector>

#include "platform/process/clock.h"

namespace zam::test {

class FakeClock : public platform::ClockSource {
 public:
  explicit FakeClock(platform::LocalDate date = platform::LocalDate{124, 0, 1})
      : today(date), replaced_(platform::set_clock_source(this)) {}
  ~FakeClock() override {
    platform::set_clock_source(replaced_);
  }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  platform::LocalDate local_date() override {
    ++date_reads;
    return today;
  }
  long long monotonic_ms() override {
    return now_ms;
  }
  void sleep_ms(int delay_ms) override {
    sleeps.push_back(delay_ms);
    if (delay_ms > 0) {
      now_ms += delay_ms;
    }
  }

  platform::LocalDate today;
  int date_reads = 0;
  long long now_ms = 0;
  std::vector<int> sleeps;

 private:
  platform::ClockSource* replaced_;
};

}  // namespace zam::test
