#include "platform/process/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "fake_clock.h"
#include "signal_storm.h"

namespace zam::platform {
namespace {

TEST(Clock, LocalDateIsTheSystemsLocalDate) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ASSERT_NE(localtime_r(&now, &local), nullptr);
  LocalDate today = local_date();
  // Around midnight the two readings may straddle a day; try once more.
  if (today.day != local.tm_mday) {
    now = std::time(nullptr);
    localtime_r(&now, &local);
    today = local_date();
  }
  EXPECT_EQ(today.years_since_1900, local.tm_year);
  EXPECT_EQ(today.month0, local.tm_mon);
  EXPECT_EQ(today.day, local.tm_mday);
}

// A signal storm interrupts the sleep again and again: it still lasts.
TEST(Clock, SleepLastsThroughSignals) {
  const long long start = monotonic_ms();
  const long long coarse_start = coarse_monotonic_ms();
  {
    testing::SignalStorm storm;
    sleep_ms(60);
  }
  const long long slept = monotonic_ms() - start;
  EXPECT_GE(slept, 60);
  EXPECT_LT(slept, 2000);
  EXPECT_GE(coarse_monotonic_ms() - coarse_start, 60 - 2 * coarse_lag_ms());
  EXPECT_GE(coarse_lag_ms(), 0);
  EXPECT_LE(coarse_lag_ms(), 16);
}

// One stand-in replaces every reading and the wait, and gives the clock it
// replaced back when it goes, nested ones included.
TEST(Clock, OneStandInForAllOfIt) {
  const long long before = monotonic_ms();
  {
    test::FakeClock outer(LocalDate{99, 11, 31});
    {
      test::FakeClock inner(LocalDate{124, 1, 29});
      EXPECT_EQ(local_date().day, 29);
      sleep_ms(3600 * 1000);
      EXPECT_EQ(monotonic_ms(), 3600 * 1000);
      EXPECT_EQ(coarse_monotonic_ms(), 3600 * 1000);
      EXPECT_EQ(coarse_lag_ms(), 0);
      EXPECT_EQ(inner.sleeps, std::vector<int>{3600 * 1000});
    }
    const LocalDate fixed = local_date();
    EXPECT_EQ(fixed.years_since_1900, 99);
    EXPECT_EQ(fixed.month0, 11);
    EXPECT_EQ(fixed.day, 31);
    EXPECT_EQ(monotonic_ms(), 0);
    EXPECT_TRUE(outer.sleeps.empty());
  }
  EXPECT_GE(monotonic_ms(), before);
  EXPECT_LT(monotonic_ms() - before, 3600 * 1000);
}

}  // namespace
}  // namespace zam::platform
