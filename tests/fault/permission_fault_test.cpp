// A read-only program file and a read-only bulletin directory.  We run as
// root, who may write anything, so the programs run as another user, or as
// root without the capabilities that override file permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

struct Wrapper {
  const char* what;
  std::vector<std::string> argv;  // put in front of the program's own
  bool root = false;              // still root, the owner of the board's files
};

const Wrapper wrappers[] = {
    {"user nobody",
     {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"},
     false},
    {"root without override capabilities",
     {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search,-fowner", "--"},
     true},
};

// Days 14 and S; a save that fails keeps the editor open, so ESC Y then leaves.
const std::string save_then_abandon = "114\rS\x1By";

// Everything readable by everyone; the test then takes write permission away.
void open_up(const Board& board) {
  for (const std::string& dir : {board.base(), board.drive_c(), board.gt_dir(), board.out_dir()}) {
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0) << dir;
  }
  for (const std::string& file : {board.gt_cnf(), board.user_file_path()}) {
    ASSERT_EQ(chmod(file.c_str(), 0644), 0) << file;
  }
}

ChildResult run_wrapped(const Board& board,
                        const Wrapper& w,
                        std::vector<std::string> args,
                        const std::string& keys = "") {
  ChildOptions options;
  options.argv = w.argv;
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = board.env();
  options.stdin_data = keys;
  return run_child(options);
}

class PermissionFault : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "needs root to run the programs as someone else";
    }
    if (access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "needs setpriv (util-linux) to drop to another user";
    }
  }
};

TEST_F(PermissionFault, ReadOnlyProgramFile) {
  for (const auto& w : wrappers) {
    SCOPED_TRACE(w.what);
    Board board;
    board.write_users(new_users(1, 2));
    open_up(board);
    // The bulletins may be written, by anyone.
    ASSERT_EQ(chmod(board.out_dir().c_str(), 0777), 0);
    // The directory too, so that no replacement can be put beside it.
    ASSERT_EQ(chmod(board.program().c_str(), 0555), 0);
    ASSERT_EQ(chmod(board.base().c_str(), 0555), 0);
    std::string before = read_file(board.program());
    long long mtime = mtime_ns(board.program());

    ChildResult set =
        run_wrapped(board, w, {zamcfg_binary(), "set", board.program(), "include_days=14"});
    EXPECT_EQ(set.exit_code, 3) << set.err;
    EXPECT_NE(set.err.find(board.program()), std::string::npos) << set.err;

    ChildResult edit = run_wrapped(board, w, {board.program(), "CONFIG"}, save_then_abandon);
    EXPECT_EQ(edit.exit_code, 0) << edit.out << edit.err;
    EXPECT_NE(edit.err.find(board.program()), std::string::npos) << edit.err;

    EXPECT_TRUE(read_file(board.program()) == before) << "the program file changed";
    EXPECT_EQ(mtime_ns(board.program()), mtime);
    EXPECT_EQ(list_dir(board.base()), (std::vector<std::string>{"c", "zam"}));

    // Reading the settings needs no write permission: the run works.
    ChildResult run = run_wrapped(board, w, {board.program()});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(" 2 New Users Added To"), std::string::npos) << run.out;
    ASSERT_EQ(chmod(board.base().c_str(), 0755), 0);
  }
}

// As root with the permission bits alone: root could write, but a program file
// without write permission is left alone, as the README promises.
TEST_F(PermissionFault, ReadOnlyProgramFileAsRoot) {
  Board board;
  ASSERT_EQ(chmod(board.program().c_str(), 0555), 0);
  std::string before = read_file(board.program());
  ChildResult set = board.run_zamcfg("set", {"include_days=14"});
  EXPECT_EQ(set.exit_code, 3) << set.err;
  ChildResult edit = board.run_zam({"CONFIG"}, save_then_abandon);
  EXPECT_EQ(edit.exit_code, 0) << edit.out << edit.err;
  EXPECT_NE(edit.err.find("cannot save the configuration"), std::string::npos) << edit.err;
  EXPECT_TRUE(read_file(board.program()) == before) << "the program file changed";
}

// Bulletins in a directory that the run may not write: a bulletin that it
// may write is rewritten in place, as `echo > file` would; one that it may
// not is left alone.
TEST_F(PermissionFault, ReadOnlyBulletinDirectory) {
  for (const auto& w : wrappers) {
    SCOPED_TRACE(w.what);
    const bool file_writable = w.root;
    Board board;
    board.write_users(new_users(1, 2));
    write_file(board.ascii_bulletin(), "old ascii");
    write_file(board.ansi_bulletin(), "old ansi");
    open_up(board);
    for (const std::string& file : {board.ascii_bulletin(), board.ansi_bulletin()}) {
      ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    }
    ASSERT_EQ(chmod(board.out_dir().c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(stat(board.ascii_bulletin().c_str(), &before), 0);

    ChildResult run = run_wrapped(board, w, {board.program()});
    EXPECT_EQ(run.exit_code, file_writable ? 0 : 7) << run.out << run.err;
    if (file_writable) {
      EXPECT_EQ(run.err.find("cannot write"), std::string::npos) << run.err;
      EXPECT_NE(read_file(board.ascii_bulletin()).find("USER 000002"), std::string::npos);
      EXPECT_NE(read_file(board.ansi_bulletin()).find("USER 000002"), std::string::npos);
      struct stat after {};
      ASSERT_EQ(stat(board.ascii_bulletin().c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
    } else {
      // Neither bulletin can be opened: "Nothing To Do", and a code that
      // says the run failed.
      EXPECT_NE(run.out.find("Nothing To Do"), std::string::npos) << run.out;
      EXPECT_NE(run.err.find("NEW.TXT"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("NEW.ANS"), std::string::npos) << run.err;
      EXPECT_EQ(read_file(board.ascii_bulletin()), "old ascii");
      EXPECT_EQ(read_file(board.ansi_bulletin()), "old ansi");
    }
    EXPECT_EQ(list_dir(board.out_dir()), (std::vector<std::string>{"NEW.ANS", "NEW.TXT"}));
  }
}

}  // namespace
}  // namespace zam::test
