// Runs of two program copies with different settings, at once, writing the
// same bulletins: each bulletin ends up as one run wrote it, whole, and no
// run reports a failure that did not happen.  Rewritten in place (the
// bulletins have a second hard link) and replaced by a rename.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"
#include "spawn.h"

namespace zam::test {
namespace {

constexpr long long budget_us = 4000000;
constexpr int runs_at_once = 4;

TEST(ConcurrentWritersFault, RunsAtOnceLeaveOneRunsBulletinsWhole) {
  struct Route {
    const char* what;
    bool hard_linked;
  };
  const Route routes[] = {
      {"in place", true},
      {"by a rename", false},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.what);
    Board board;
    board.write_users(new_users(1, 2000));
    // Copies that differ in the board's name, and so in every bulletin byte
    // that names it, and in the bulletins' lengths.
    std::vector<std::string> programs;
    std::vector<std::string> ascii_of;
    std::vector<std::string> ansi_of;
    for (int i = 0; i < runs_at_once; ++i) {
      const std::string program = board.base() + "/zam" + std::to_string(i);
      copy_file(board.program(), program);
      ChildOptions set;
      set.argv = {zamcfg_binary(), "set", program, "bbs_name=Board " + std::string(i * 7, 'x')};
      set.env = board.env();
      ASSERT_EQ(run_child(set).exit_code, 0);
      ChildOptions alone;
      alone.argv = {program};
      alone.env = board.env();
      ASSERT_EQ(run_child(alone).exit_code, 0);
      programs.push_back(program);
      ascii_of.push_back(read_file(board.ascii_bulletin()));
      ansi_of.push_back(read_file(board.ansi_bulletin()));
    }
    if (route.hard_linked) {
      for (const std::string& bulletin : {board.ascii_bulletin(), board.ansi_bulletin()}) {
        ASSERT_EQ(link(bulletin.c_str(),
                       (board.base() + "/link" + bulletin.substr(bulletin.size() - 4)).c_str()),
                  0);
      }
    }
    int rounds = 0;
    int mixed = 0;
    int failed = 0;
    std::string example;
    const long long stop = now_us() + budget_us;
    while (now_us() < stop) {
      ++rounds;
      TempDir scratch;
      std::vector<pid_t> pids;
      for (int i = 0; i < runs_at_once; ++i) {
        SpawnOptions options;
        options.stderr_path = scratch / std::to_string(i);
        pids.push_back(
            start_program({programs[static_cast<std::size_t>(i)]}, board.env(), options));
      }
      for (int i = 0; i < runs_at_once; ++i) {
        const int code = wait_program(pids[static_cast<std::size_t>(i)]);
        const std::string err = read_file(scratch / std::to_string(i));
        if (code != 0 || err.find("cannot write") != std::string::npos) {
          ++failed;
          example = err;
        }
      }
      const std::string ascii = read_file(board.ascii_bulletin());
      const std::string ansi = read_file(board.ansi_bulletin());
      bool ascii_whole = false;
      bool ansi_whole = false;
      for (int i = 0; i < runs_at_once; ++i) {
        ascii_whole = ascii_whole || ascii == ascii_of[static_cast<std::size_t>(i)];
        ansi_whole = ansi_whole || ansi == ansi_of[static_cast<std::size_t>(i)];
      }
      mixed += (ascii_whole ? 0 : 1) + (ansi_whole ? 0 : 1);
    }
    EXPECT_EQ(mixed, 0) << "bulletins that match no run, in " << rounds << " rounds";
    EXPECT_EQ(failed, 0) << "runs that reported a failure, in " << rounds << " rounds: " << example;
    EXPECT_EQ(list_dir(board.out_dir()), (std::vector<std::string>{"NEW.ANS", "NEW.TXT"}));
  }
}

}  // namespace
}  // namespace zam::test
