#include "platform/process/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace zam::platform {
namespace {

TEST(Environment, GetSetAndRemove) {
  const std::string name = "ZAM_ENVIRONMENT_TEST";
  set_env(name, std::nullopt);
  EXPECT_EQ(get_env(name), std::nullopt);
  set_env(name, std::string());
  EXPECT_EQ(get_env(name), std::string());  // set but empty is not unset
  set_env(name, std::string("C:\\GT"));
  EXPECT_EQ(get_env(name), "C:\\GT");
  // A child process inherits it.
  EXPECT_EQ(std::system("test \"$ZAM_ENVIRONMENT_TEST\" = 'C:\\GT'"), 0);
  set_env(name, std::nullopt);
  EXPECT_EQ(get_env(name), std::nullopt);
  EXPECT_NE(std::system("test -n \"${ZAM_ENVIRONMENT_TEST+set}\""), 0);
}

TEST(Clock, LocalDateAndTestSeam) {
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

  set_clock_for_testing([] { return LocalDate{99, 11, 31}; });
  LocalDate fixed = local_date();
  EXPECT_EQ(fixed.years_since_1900, 99);
  EXPECT_EQ(fixed.month0, 11);
  EXPECT_EQ(fixed.day, 31);
  set_clock_for_testing({});
  EXPECT_EQ(local_date().years_since_1900, local.tm_year);
}

}  // namespace
}  // namespace zam::platform
