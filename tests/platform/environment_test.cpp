#include "platform/process/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
}  // namespace zam::platform
