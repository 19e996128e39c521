// A user with no process slot left (ulimit -u reached) still gets the
// bulletins and the save: renaming a file into place needs no new process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"
#include "spawn.h"

namespace zam::test {
namespace {

constexpr uid_t nobody = 65534;

TEST(ProcessSlotFault, NoFreeProcessSlotStillWritesEverything) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to run as another user, whom the limit binds";
  }
  if (access("/usr/bin/setpriv", X_OK) != 0 || access("/usr/bin/prlimit", X_OK) != 0) {
    GTEST_SKIP() << "needs setpriv and prlimit (util-linux)";
  }
  Board board;
  board.write_users(new_users(1, 2));
  for (const std::string& dir : {board.base(), board.drive_c(), board.gt_dir()}) {
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0) << dir;
  }
  for (const std::string& file : {board.gt_cnf(), board.user_file_path()}) {
    ASSERT_EQ(chmod(file.c_str(), 0644), 0) << file;
  }
  // Existing files of the user's own, which a new file is renamed over.
  write_file(board.ascii_bulletin(), "old ascii");
  write_file(board.ansi_bulletin(), "old ansi");
  for (const std::string& path : {board.base(), board.out_dir(), board.ascii_bulletin(),
                                  board.ansi_bulletin(), board.program()}) {
    ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0) << path;
  }
  const std::vector<std::string> limited = {"/usr/bin/setpriv",
                                            "--reuid=65534",
                                            "--regid=65534",
                                            "--clear-groups",
                                            "--",
                                            "/usr/bin/prlimit",
                                            "--nproc=1",
                                            "--"};

  ChildOptions run;
  run.argv = limited;
  run.argv.push_back(board.program());
  run.env = board.env();
  without_leak_check(run.env);
  const ChildResult ran = run_child(run);
  EXPECT_EQ(ran.exit_code, 0) << ran.out << ran.err;
  EXPECT_EQ(ran.err.find("cannot write"), std::string::npos) << ran.err;
  EXPECT_NE(read_file(board.ascii_bulletin()).find("USER 000002"), std::string::npos);
  EXPECT_NE(read_file(board.ansi_bulletin()).find("USER 000002"), std::string::npos);

  ChildOptions set;
  set.argv = limited;
  // A copy nobody can reach: the build may lie under a folder only root may enter.
  const std::string zamcfg = board.drive_c() + "/zamcfg";
  copy_file(zamcfg_binary(), zamcfg);
  ASSERT_EQ(chmod(zamcfg.c_str(), 0755), 0);
  set.argv.insert(set.argv.end(), {zamcfg, "set", board.program(), "include_days=14"});
  set.env = board.env();
  without_leak_check(set.env);
  const ChildResult saved = run_child(set);
  EXPECT_EQ(saved.exit_code, 0) << saved.err;
  EXPECT_NE(board.run_zamcfg("show", {}).out.find("include_days=14\n"), std::string::npos);
  EXPECT_EQ(list_dir(board.out_dir()), (std::vector<std::string>{"NEW.ANS", "NEW.TXT"}));
  EXPECT_EQ(list_dir(board.base()), (std::vector<std::string>{"c", "zam"}));
}

}  // namespace
}  // namespace zam::test
