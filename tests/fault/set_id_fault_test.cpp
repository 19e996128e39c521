// A set-id copy of zam run by another user would let that user's environment
// choose what it writes (GTPATH, ZAM_DRIVE_*) and runs (COMSPEC) with the
// raised ids: it refuses to start, says why and what to do instead, and
// touches nothing.  A set-id zamcfg would let any user rewrite the settings of
// root's program files, and refuses the same way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"
#include "spawn.h"

namespace zam::test {
namespace {

constexpr int exit_raised_privileges = 6;
constexpr gid_t bulletin_group = 4242;

// Why set-id runs as another user cannot be tried here, or "".
std::string why_set_id_cannot_run() {
  if (geteuid() != 0) {
    return "needs root to make set-id files and run them as someone else";
  }
  if (access("/usr/bin/setpriv", X_OK) != 0) {
    return "needs setpriv (util-linux) to drop to another user";
  }
  if (sanitizer_build()) {
    // A set-id process reads no sanitizer options and cannot run the leak
    // check, so it would fail on the sanitizer's account; the plain build
    // runs these tests.
    return "a sanitizer build cannot run set-id";
  }
  const TempDir probe;
  struct statvfs mount {};
  if (statvfs(probe.path().c_str(), &mount) == 0 && (mount.f_flag & ST_NOSUID) != 0) {
    return "the temporary directory is mounted nosuid: no set-id bit takes effect";
  }
  return "";
}

TEST(SetIdFault, SetIdCopyRefusesToStartForAnotherUser) {
  if (const std::string why = why_set_id_cannot_run(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  struct Install {
    const char* what;
    gid_t group;
    mode_t mode;
  };
  const Install installs[] = {
      {"setgid, root:4242 2755", bulletin_group, 02755},
      {"setuid, root:root 4755", 0, 04755},
  };
  for (const Install& install : installs) {
    SCOPED_TRACE(install.what);
    Board board;
    board.write_users(new_users(1, 2));
    for (const std::string& dir : {board.base(), board.drive_c(), board.gt_dir()}) {
      ASSERT_EQ(chmod(dir.c_str(), 0755), 0) << dir;
    }
    for (const std::string& file : {board.gt_cnf(), board.user_file_path()}) {
      ASSERT_EQ(chmod(file.c_str(), 0644), 0) << file;
    }
    // The bulletin folder that the raised ids, and only they, may write.
    ASSERT_EQ(chown(board.out_dir().c_str(), 0, bulletin_group), 0);
    ASSERT_EQ(chmod(board.out_dir().c_str(), 0775), 0);
    ASSERT_EQ(chown(board.program().c_str(), 0, install.group), 0);
    ASSERT_EQ(chmod(board.program().c_str(), install.mode), 0);
    const std::string image = read_file(board.program());

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"CONFIG"}}) {
      SCOPED_TRACE(args.empty() ? "a bulletin run" : "the editor");
      ChildOptions options;
      options.argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
                      board.program()};
      options.argv.insert(options.argv.end(), args.begin(), args.end());
      options.env = board.env();
      options.env["COMSPEC"] = "/usr/bin/id";
      options.stdin_data = "D\rexit\r\x1By";
      const ChildResult r = run_child(options);
      EXPECT_EQ(r.exit_code, exit_raised_privileges) << r.out << r.err;
      EXPECT_NE(r.err.find("zam: refusing to run set-user-ID or set-group-ID"), std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find("chmod ug-s"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("group-writable bulletin folder"), std::string::npos) << r.err;
      EXPECT_EQ(r.out.find("egid="), std::string::npos) << r.out;
      EXPECT_EQ(list_dir(board.out_dir()), std::vector<std::string>{});
      EXPECT_TRUE(read_file(board.program()) == image) << "the program file changed";
    }

    // With the bit removed, as the message says, it runs.
    ASSERT_EQ(chmod(board.program().c_str(), 0755), 0);
    const ChildResult own = board.run_zam();
    EXPECT_EQ(own.exit_code, 0) << own.out << own.err;
    EXPECT_NE(own.out.find(" 2 New Users Added To"), std::string::npos) << own.out;
  }
}

TEST(SetIdFault, SetIdZamcfgRefusesToChangeAnotherUsersSettings) {
  if (const std::string why = why_set_id_cannot_run(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  Board board;
  ASSERT_EQ(chmod(board.base().c_str(), 0755), 0);
  const std::string image = read_file(board.program());
  struct Install {
    const char* what;
    gid_t group;
    mode_t mode;
  };
  const Install installs[] = {
      {"setuid, root:root 4755", 0, 04755},
      {"setgid, root:4242 2755", bulletin_group, 02755},
  };
  for (const Install& install : installs) {
    SCOPED_TRACE(install.what);
    // Where nobody can reach it: the build may lie under a folder that only
    // root may enter.
    const std::string zamcfg = board.base() + "/zamcfg";
    copy_file(zamcfg_binary(), zamcfg);
    ASSERT_EQ(chown(zamcfg.c_str(), 0, install.group), 0);
    ASSERT_EQ(chmod(zamcfg.c_str(), install.mode), 0);
    ASSERT_EQ(chown(board.program().c_str(), 0, install.group), 0);
    ASSERT_EQ(chmod(board.program().c_str(), 0775), 0);
    ChildOptions options;
    options.argv = {"/usr/bin/setpriv",
                    "--reuid=65534",
                    "--regid=65534",
                    "--clear-groups",
                    "--",
                    zamcfg,
                    "set",
                    board.program(),
                    "ascii_path=C:\\ETC\\PASSWD"};
    options.env = board.env();
    const ChildResult r = run_child(options);
    EXPECT_EQ(r.exit_code, exit_raised_privileges) << r.out << r.err;
    EXPECT_NE(r.err.find("zamcfg: refusing to run set-user-ID or set-group-ID"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("chmod ug-s"), std::string::npos) << r.err;
    EXPECT_TRUE(read_file(board.program()) == image) << "the program file changed";
  }
}

}  // namespace
}  // namespace zam::test
