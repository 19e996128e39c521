// Two zamcfg set at once on one program file, each changing a field of its
// own: both changes are stored, every time.
#include <gtest/gtest.h>

#include <string>

#include "board.h"
#include "child_process.h"
#include "spawn.h"

namespace zam::test {
namespace {

TEST(ConcurrentSet, TwoSetsAtOnceBothTakeEffect) {
  Board board;
  for (int round = 1; round <= 20; ++round) {
    SCOPED_TRACE(round);
    const std::string days = std::to_string(100 + round);
    const std::string name = "Board " + std::to_string(round);
    const pid_t first = start_program(
        {zamcfg_binary(), "set", board.program(), "include_days=" + days}, board.env());
    const pid_t second =
        start_program({zamcfg_binary(), "set", board.program(), "bbs_name=" + name}, board.env());
    ASSERT_EQ(wait_program(first), 0);
    ASSERT_EQ(wait_program(second), 0);
    const ChildResult show = board.run_zamcfg("show", {});
    ASSERT_EQ(show.exit_code, 0) << show.err;
    EXPECT_NE(show.out.find("include_days=" + days + "\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("bbs_name=" + name + "\n"), std::string::npos) << show.out;
  }
}

}  // namespace
}  // namespace zam::test
