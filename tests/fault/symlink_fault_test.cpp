// Symbolic links planted by another user in a shared (sticky, world-writable)
// bulletin directory must not make root write where the link points, whether
// or not the kernel's own fs.protected_symlinks is switched on.  Run as root,
// no other user's link is followed anywhere, even in a folder of their own;
// root's own links still work.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

constexpr uid_t nobody = 65534;

// Makes a symbolic link as the user nobody, in a forked child.
void link_as_nobody(const std::string& target, const std::string& link) {
  const std::string report = run_in_fork({true, 0}, [&]() -> std::string {
    if (geteuid() != nobody) {
      return "not nobody";
    }
    return symlink(target.c_str(), link.c_str()) == 0 ? "" : std::strerror(errno);
  });
  ASSERT_EQ(report, "") << link;
}

bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

class SymlinkFault : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "needs root, and another user to plant the links";
    }
    board_.write_users(new_users(1, 3));
    // nobody may reach the shared directory; the secret one only root.
    for (const std::string& dir : {board_.base(), board_.drive_c()}) {
      ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    }
    ASSERT_EQ(chmod(board_.out_dir().c_str(), 01777), 0);
    make_dirs(secret_dir());
    ASSERT_EQ(chmod(secret_dir().c_str(), 0700), 0);
    write_file(secret_file(), "root's own file\n");
  }
  std::string secret_dir() const {
    return board_.base() + "/secret";
  }
  std::string secret_file() const {
    return secret_dir() + "/passwd";
  }
  Board board_;
};

TEST_F(SymlinkFault, OthersLinksInASharedDirectoryAreRefused) {
  // NEW.TXT points at an existing file of root's, NEW.ANS nowhere yet.
  link_as_nobody(secret_file(), board_.ascii_bulletin());
  link_as_nobody(secret_dir() + "/planted", board_.ansi_bulletin());

  const ChildResult run = board_.run_zam();
  EXPECT_EQ(run.exit_code, 7) << run.err;
  EXPECT_EQ(read_file(secret_file()).substr(0, 40), "root's own file\n");
  EXPECT_FALSE(exists(secret_dir() + "/planted"));
  for (const std::string& link : {board_.ascii_bulletin(), board_.ansi_bulletin()}) {
    EXPECT_NE(run.err.find(link + "): symbolic link not followed: it belongs to uid 65534"),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(list_dir(secret_dir()), std::vector<std::string>{"passwd"});

  // The program file's path obeys the same rule.
  const std::string program_link = board_.out_dir() + "/zam";
  link_as_nobody(board_.program(), program_link);
  const std::string before = read_file(board_.program());
  ChildOptions options;
  options.argv = {zamcfg_binary(), "set", program_link, "include_days=9"};
  options.env = board_.env();
  const ChildResult set = run_child(options);
  EXPECT_EQ(set.exit_code, 3);
  EXPECT_NE(set.err.find(program_link + ": symbolic link not followed"), std::string::npos)
      << set.err;
  EXPECT_TRUE(read_file(board_.program()) == before) << "the program file changed";
}

TEST_F(SymlinkFault, LinksRootMadeStillWork) {
  // The sysop's own link in the shared directory.
  const std::string elsewhere = board_.base() + "/elsewhere";
  make_dirs(elsewhere);
  ASSERT_EQ(symlink((elsewhere + "/NEW.TXT").c_str(), board_.ascii_bulletin().c_str()), 0);
  // Root's link in a sticky directory that nobody owns.
  const std::string own_dir = board_.drive_c() + "/NOBODY";
  make_dirs(own_dir);
  ASSERT_EQ(chown(own_dir.c_str(), nobody, nobody), 0);
  ASSERT_EQ(chmod(own_dir.c_str(), 01777), 0);
  ASSERT_EQ(symlink((elsewhere + "/NEW.ANS").c_str(), (own_dir + "/NEW.ANS").c_str()), 0);
  board_.set({"ansi_path=C:\\NOBODY\\NEW.ANS"});

  const ChildResult run = board_.run_zam();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string before_summary;
  EXPECT_NE(run_summary(run.err, &before_summary), "") << run.err;
  EXPECT_EQ(before_summary, "");
  EXPECT_NE(read_file(elsewhere + "/NEW.TXT").find("USER 000003"), std::string::npos);
  EXPECT_NE(read_file(elsewhere + "/NEW.ANS").find("USER 000003"), std::string::npos);
}

// A folder of nobody's own, not sticky: the kernel lets root follow the
// links nobody makes there, which would let nobody choose the file that
// root replaces, or have root create one where nobody may not.  Each is
// refused with whose link it is and what to do; the link stays as it was.
TEST_F(SymlinkFault, AnotherUsersLinkIsRefusedWhenRootRuns) {
  const std::string theirs = board_.drive_c() + "/THEIRS";
  make_dirs(theirs);
  ASSERT_EQ(chown(theirs.c_str(), nobody, nobody), 0);
  link_as_nobody(secret_file(), theirs + "/NEW.HTM");
  link_as_nobody(secret_dir() + "/planted", theirs + "/NEW.JSN");
  // A link to a folder, in the path rather than at its end.
  link_as_nobody(secret_dir(), theirs + "/DIR");

  const ChildResult run =
      board_.run_zam({"--html", "C:\\THEIRS\\NEW.HTM", "--json", "C:\\THEIRS\\NEW.JSN", "--utf8",
                      "C:\\THEIRS\\DIR\\NEW.UTF"});
  EXPECT_EQ(read_file(secret_file()), "root's own file\n");
  EXPECT_EQ(list_dir(secret_dir()), std::vector<std::string>{"passwd"});
  const std::string why =
      ": symbolic link not followed: it belongs to user nobody (uid 65534), and we run as root, "
      "with more rights than its owner, who could point it at any file for us to replace; run "
      "zam as that user";
  // The link itself is named: the target's path where it is the file, or the
  // folder in its path.
  for (const std::string& named :
       std::vector<std::string>{"/NEW.HTM)", "/NEW.JSN)", "/DIR/NEW.UTF): " + theirs + "/DIR"}) {
    SCOPED_TRACE(named);
    EXPECT_NE(run.err.find(theirs + named + why), std::string::npos) << run.err;
  }
  // The bulletins, in root's shared folder, are written as ever.
  EXPECT_NE(read_file(board_.ascii_bulletin()).find("USER 000003"), std::string::npos);
}

}  // namespace
}  // namespace zam::test
