// What makes a file the board's own survives a save and a run: owner, group,
// set-id bits, hard links and extended attributes (file capabilities too), for
// the program file and the bulletins.  A replacement that cannot keep them
// gives way to a rewrite in place where that is possible.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;
constexpr gid_t users = 100;

// nobody, with users as a supplementary group.
const std::vector<std::string> as_nobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                            "--groups=100", "--"};

struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

std::string attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(n));
}

ChildResult run_as(const std::vector<std::string>& wrapper,
                   const Board& board,
                   std::vector<std::string> args,
                   const std::string& keys = "") {
  ChildOptions options;
  options.argv = wrapper;
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = board.env();
  options.stdin_data = keys;
  return run_child(options);
}

class IdentityFault : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "needs root and setpriv";
    }
    board_.write_users(new_users(1, 2));
    // The board belongs to nobody; everyone may read GT's files.
    for (const std::string& dir :
         {board_.base(), board_.drive_c(), board_.gt_dir(), board_.out_dir()}) {
      ASSERT_EQ(chown(dir.c_str(), nobody, nogroup), 0);
      ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    }
    for (const std::string& file : {board_.gt_cnf(), board_.user_file_path()}) {
      ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    }
  }
  void own(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
    ASSERT_EQ(chown(path.c_str(), uid, gid), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }
  bool is_new_bulletin(const std::string& path) {
    return read_file(path).find("USER 000002") != std::string::npos;
  }
  Board board_;
};

TEST_F(IdentityFault, OwnerGroupAndModeAsTheirOwner) {
  // A bulletin that only the group users may read.
  own(board_.program(), nobody, users, 0750);
  write_file(board_.ascii_bulletin(), "old");
  own(board_.ascii_bulletin(), nobody, users, 0640);
  const ChildResult run = run_as(as_nobody, board_, {board_.program()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(is_new_bulletin(board_.ascii_bulletin()));
  const struct stat bulletin = stat_of(board_.ascii_bulletin());
  EXPECT_EQ(bulletin.st_gid, users);
  EXPECT_EQ(bulletin.st_mode & 07777, 0640u);

  // The program file shared with the group users, set-gid (not run as such
  // here: a sanitizer's run time cannot work in a set-id process).
  own(board_.program(), nobody, users, 02750);
  const ChildResult set =
      run_as(as_nobody, board_, {zamcfg_binary(), "set", board_.program(), "include_days=9"});
  EXPECT_EQ(set.exit_code, 0) << set.err;
  const struct stat program = stat_of(board_.program());
  EXPECT_EQ(program.st_uid, nobody);
  EXPECT_EQ(program.st_gid, users);
  EXPECT_EQ(program.st_mode & 07777, 02750u);
  EXPECT_NE(board_.run_zamcfg("show", {}).out.find("include_days=9\n"), std::string::npos);
}

TEST_F(IdentityFault, BulletinsThatAReplacementCannotStandInForAreRewrittenInPlace) {
  // Another's bulletin that we may write through the group; one in a
  // directory that we may not write; one with a second name.
  write_file(board_.ascii_bulletin(), "old");
  own(board_.ascii_bulletin(), 0, users, 0664);
  const std::string locked_dir = board_.drive_c() + "/LOCKED";
  make_dirs(locked_dir);
  own(locked_dir, 0, 0, 0755);
  write_file(locked_dir + "/NEW.ANS", "old");
  own(locked_dir + "/NEW.ANS", 0, 0, 0666);
  board_.set({"ansi_path=C:\\LOCKED\\NEW.ANS"});
  const ino_t ascii_inode = stat_of(board_.ascii_bulletin()).st_ino;

  const ChildResult run = run_as(as_nobody, board_, {board_.program()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find("cannot write"), std::string::npos) << run.err;
  const struct stat ascii = stat_of(board_.ascii_bulletin());
  EXPECT_EQ(ascii.st_ino, ascii_inode);
  EXPECT_EQ(ascii.st_uid, 0u);
  EXPECT_EQ(ascii.st_gid, users);
  EXPECT_TRUE(is_new_bulletin(board_.ascii_bulletin()));
  EXPECT_TRUE(is_new_bulletin(locked_dir + "/NEW.ANS"));
  EXPECT_EQ(list_dir(locked_dir), std::vector<std::string>{"NEW.ANS"});

  // Hard links, as root.
  const std::string second_name = board_.base() + "/bulletin-link";
  ASSERT_EQ(link(board_.ascii_bulletin().c_str(), second_name.c_str()), 0);
  board_.write_users(new_users(1, 3));
  EXPECT_EQ(board_.run_zam().exit_code, 0);
  EXPECT_EQ(stat_of(board_.ascii_bulletin()).st_ino, ascii_inode);
  EXPECT_NE(read_file(second_name).find("USER 000003"), std::string::npos);
}

TEST_F(IdentityFault, AttributesAndCapabilitiesAsRoot) {
  // A file capability (revision 2, effective, CAP_NET_BIND_SERVICE).
  const unsigned char capability[20] = {0x01, 0, 0, 0x02, 0x00, 0x04};
  ASSERT_EQ(
      setxattr(board_.program().c_str(), "security.capability", capability, sizeof capability, 0),
      0);
  ASSERT_EQ(setxattr(board_.program().c_str(), "user.origin", "board", 5, 0), 0);
  write_file(board_.ansi_bulletin(), "old");
  ASSERT_EQ(setxattr(board_.ansi_bulletin().c_str(), "user.origin", "board", 5, 0), 0);

  board_.set({"include_days=9"});
  EXPECT_EQ(board_.run_zam().exit_code, 0);

  EXPECT_EQ(attribute(board_.program(), "user.origin"), "board");
  EXPECT_EQ(attribute(board_.program(), "security.capability"),
            std::string(reinterpret_cast<const char*>(capability), sizeof capability));
  EXPECT_EQ(attribute(board_.ansi_bulletin(), "user.origin"), "board");
  EXPECT_TRUE(is_new_bulletin(board_.ansi_bulletin()));
}

TEST_F(IdentityFault, ProgramFileInADirectoryWeCannotWrite) {
  own(board_.base(), 0, 0, 0755);
  own(board_.program(), nobody, nogroup, 0755);
  const ino_t inode = stat_of(board_.program()).st_ino;
  // Not running: zamcfg writes the record in place.
  const ChildResult set =
      run_as(as_nobody, board_, {zamcfg_binary(), "set", board_.program(), "include_days=9"});
  EXPECT_EQ(set.exit_code, 0) << set.err;
  EXPECT_EQ(stat_of(board_.program()).st_ino, inode);
  EXPECT_EQ(list_dir(board_.base()), (std::vector<std::string>{"c", "zam"}));

  // Running: the editor cannot, and says why.
  const std::string before = read_file(board_.program());
  const ChildResult edit = run_as(as_nobody, board_, {board_.program(), "CONFIG"}, "114\rS\x1By");
  EXPECT_EQ(edit.exit_code, 0) << edit.err;
  EXPECT_NE(
      edit.err.find("zam: cannot save the configuration: " + board_.program() + ": Text file busy"),
      std::string::npos)
      << edit.err;
  EXPECT_TRUE(read_file(board_.program()) == before) << "the program file changed";
}

}  // namespace
}  // namespace zam::test
