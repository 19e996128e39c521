// What another user may and may not do to the board's files: a member of the
// program file's group cannot save into a set-user-id program file without
// dropping its bit, so the save is refused and the file left as it was; and
// a bulletin that its owner made write-only is replaced like any other.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

ChildResult run_as_nobody(const Board& board, const std::vector<std::string>& args) {
  ChildOptions options;
  options.argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = board.env();
  return run_child(options);
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class WritePermissionFault : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "needs root and setpriv";
    }
    board_.write_users(new_users(1, 2));
    for (const std::string& dir :
         {board_.base(), board_.drive_c(), board_.gt_dir(), board_.out_dir()}) {
      ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    }
    for (const std::string& file : {board_.gt_cnf(), board_.user_file_path()}) {
      ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    }
  }
  Board board_;
};

// chown root:nogroup zam; chmod 4775 zam; then zamcfg set as nobody, whose
// group may write the file but who may not set its mode.
TEST_F(WritePermissionFault, GroupMemberCannotSaveIntoASetUidProgramFile) {
  ASSERT_EQ(chown(board_.program().c_str(), 0, nogroup), 0);
  ASSERT_EQ(chmod(board_.program().c_str(), 04775), 0);
  const std::string image = read_file(board_.program());
  const ChildResult set =
      run_as_nobody(board_, {zamcfg_binary(), "set", board_.program(), "include_days=9"});
  EXPECT_EQ(set.exit_code, 3) << set.err;
  EXPECT_NE(set.err.find("set-id bits cannot be kept"), std::string::npos) << set.err;
  EXPECT_EQ(mode_of(board_.program()), 04775u);
  EXPECT_TRUE(read_file(board_.program()) == image) << "the program file was changed";
}

// nobody's own bulletin, mode 0200, in nobody's own folder.
TEST_F(WritePermissionFault, WriteOnlyBulletinIsReplaced) {
  ASSERT_EQ(chown(board_.out_dir().c_str(), nobody, nogroup), 0);
  for (const std::string& path : {board_.ascii_bulletin(), board_.ansi_bulletin()}) {
    write_file(path, "old");
    ASSERT_EQ(chown(path.c_str(), nobody, nogroup), 0);
    ASSERT_EQ(chmod(path.c_str(), 0200), 0);
  }
  const ChildResult run = run_as_nobody(board_, {board_.program()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find("cannot write"), std::string::npos) << run.err;
  for (const std::string& path : {board_.ascii_bulletin(), board_.ansi_bulletin()}) {
    SCOPED_TRACE(path);
    EXPECT_NE(read_file(path).find("USER 000002"), std::string::npos);
    EXPECT_EQ(mode_of(path), 0200u);
  }
  EXPECT_EQ(list_dir(board_.out_dir()), (std::vector<std::string>{"NEW.ANS", "NEW.TXT"}));
}

}  // namespace
}  // namespace zam::test
