// Hidden copies, the ".NAME.zam-XXXXXX" files a writer renames over NAME.  A
// kill of the whole process group in the middle of a commit leaves the old
// file whole, and the next run removes what it stranded, as it removes any
// that an earlier writer, killed outright, left: the ones of our own uid whose
// lock nobody holds, and nothing that another program or another user made.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"
#include "spawn.h"

namespace zam::test {
namespace {

std::vector<std::string> hidden_in(const std::string& dir) {
  std::vector<std::string> hidden;
  for (const std::string& name : list_dir(dir)) {
    if (!name.empty() && name.front() == '.') {
      hidden.push_back(name);
    }
  }
  return hidden;
}

// The process of program (its path) whose parent is parent, found through
// /proc; -1 if none.  The name matters: strace has other children than the
// one it runs the program in, if only for a moment.
pid_t child_of(pid_t parent, const std::string& program) {
  // The kernel keeps the first 15 bytes of the name.
  const std::string comm = program.substr(program.rfind('/') + 1).substr(0, 15);
  DIR* proc = opendir("/proc");
  pid_t found = -1;
  while (dirent* entry = proc != nullptr ? readdir(proc) : nullptr) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) {
      continue;
    }
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat_line;
    std::getline(stat_file, stat_line);
    // pid (comm) state ppid ...
    const std::size_t close_paren = stat_line.rfind(')');
    if (close_paren == std::string::npos) {
      continue;
    }
    char state = 0;
    int ppid = 0;
    const std::size_t open_paren = stat_line.find('(');
    if (std::sscanf(stat_line.c_str() + close_paren + 1, " %c %d", &state, &ppid) == 2 &&
        ppid == parent && open_paren < close_paren &&
        stat_line.substr(open_paren + 1, close_paren - open_paren - 1) == comm) {
      found = pid;
      break;
    }
  }
  if (proc != nullptr) {
    closedir(proc);
  }
  return found;
}

// strace holds each rename of the run for two seconds, which opens the
// stretch between linking a hidden copy in and renaming it over the
// bulletin wide enough to kill in.  zam runs in a process group of its own
// (setsid), which is killed whole; strace, outside it, lives on and lets the
// renames go on, for whatever survived the kill.
TEST(LeftoverFault, KillOfTheProcessGroupDuringACommitLeavesNoHiddenCopyAfterTheNextRun) {
  if (access("/usr/bin/strace", X_OK) != 0 || access("/usr/bin/setsid", X_OK) != 0) {
    GTEST_SKIP() << "needs strace and setsid";
  }
  if (sanitizer_build()) {
    GTEST_SKIP() << "a sanitizer's run time and strace's delays make the timing meaningless";
  }
  // A container may forbid tracing.
  if (wait_program(start_program({"/usr/bin/strace", "-qq", "-o", "/dev/null", "/bin/true"}, {})) !=
      0) {
    GTEST_SKIP() << "strace may not trace here";
  }
  Board board;
  board.write_users(new_users(1, 2));
  write_file(board.ascii_bulletin(), "old ascii");
  write_file(board.ansi_bulletin(), "old ansi");
  const pid_t tracer = start_program(
      {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=renameat,renameat2", "-e",
       "inject=renameat,renameat2:delay_enter=2000000", "/usr/bin/setsid", board.program()},
      board.env());
  ASSERT_GT(tracer, 0);
  const long long give_up = now_us() + 15000000;
  pid_t zam = -1;
  while (hidden_in(board.out_dir()).empty() && now_us() < give_up) {
    if (zam < 0) {
      zam = child_of(tracer, board.program());
    }
    usleep(1000);
  }
  ASSERT_FALSE(hidden_in(board.out_dir()).empty()) << "no commit was seen";
  if (zam < 0) {
    zam = child_of(tracer, board.program());
  }
  ASSERT_GT(zam, 0);
  ASSERT_EQ(getpgid(zam), zam) << "zam is not in a process group of its own";
  ASSERT_EQ(kill(-zam, SIGKILL), 0);
  wait_program(tracer);  // strace ends as its command did: killed

  const std::string ascii = read_file(board.ascii_bulletin());
  EXPECT_TRUE(ascii == "old ascii" || ascii.find("USER 000002") != std::string::npos) << ascii;
  const std::string ansi = read_file(board.ansi_bulletin());
  EXPECT_TRUE(ansi == "old ansi" || ansi.find("USER 000002") != std::string::npos) << ansi;

  const ChildResult next = board.run_zam();
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(hidden_in(board.out_dir()), std::vector<std::string>{});
  EXPECT_NE(read_file(board.ascii_bulletin()).find("USER 000002"), std::string::npos);
}

// A catchable signal sent to the run while one bulletin is between its link
// and its rename comes to another of the run's threads (the one still
// writing the other bulletin): it must wait for the rename all the same, and
// leave no hidden copy.  strace holds each rename for two seconds; the board
// is large enough that the ANSI bulletin is still being written by then.
TEST(LeftoverFault, SigtermDuringACommitWaitsForTheRename) {
  if (access("/usr/bin/strace", X_OK) != 0) {
    GTEST_SKIP() << "needs strace";
  }
  if (sanitizer_build()) {
    GTEST_SKIP() << "a sanitizer's run time and strace's delays make the timing meaningless";
  }
  if (wait_program(start_program({"/usr/bin/strace", "-qq", "-o", "/dev/null", "/bin/true"}, {})) !=
      0) {
    GTEST_SKIP() << "strace may not trace here";
  }
  Board board;
  board.write_users(new_users(1, 200000));
  write_file(board.ascii_bulletin(), "old ascii");
  write_file(board.ansi_bulletin(), "old ansi");
  const pid_t tracer = start_program(
      {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=renameat,renameat2", "-e",
       "inject=renameat,renameat2:delay_enter=2000000", board.program()},
      board.env());
  ASSERT_GT(tracer, 0);
  const long long give_up = now_us() + 15000000;
  pid_t zam = -1;
  while (hidden_in(board.out_dir()).empty() && now_us() < give_up) {
    if (zam < 0) {
      zam = child_of(tracer, board.program());
    }
    usleep(200);
  }
  ASSERT_FALSE(hidden_in(board.out_dir()).empty()) << "no commit was seen";
  if (zam < 0) {
    zam = child_of(tracer, board.program());
  }
  ASSERT_GT(zam, 0);
  ASSERT_EQ(kill(zam, SIGTERM), 0);
  wait_program(tracer);

  EXPECT_EQ(hidden_in(board.out_dir()), std::vector<std::string>{});
  EXPECT_NE(read_file(board.ascii_bulletin()).find("USER 000002"), std::string::npos);
  const std::string ansi = read_file(board.ansi_bulletin());
  EXPECT_TRUE(ansi == "old ansi" || ansi.find("USER 200000") != std::string::npos)
      << ansi.size() << " bytes";
}

// Hidden copies planted as a killed writer leaves them, beside the bulletins
// and beside the program file, in a sticky world-writable folder as a shared
// bulletin folder is.  A run, and a save, remove those of their own uid whose
// lock they can take, and leave the one whose writer (here the test) still
// holds it, another user's, and every file that is not such a copy: among
// them the temporary files of rsync (".NAME.XXXXXX"), which hold no lock.
TEST(LeftoverFault, WritersRemoveOnlyTheirOwnAbandonedHiddenCopies) {
  Board board;
  board.write_users(new_users(1, 2));
  const bool root = geteuid() == 0;
  constexpr uid_t other_user = 65534;
  struct Planted {
    std::string path;
    bool locked;
    bool others;  // owned by another user (only where we are root)
    bool removed;
  };
  const std::string out = board.out_dir();
  ASSERT_EQ(chmod(out.c_str(), 01777), 0);
  const std::vector<Planted> planted = {
      {out + "/.NEW.TXT.zam-AbC123", false, false, true},
      {out + "/.NEW.ANS.zam-zz9Q0x", false, false, true},
      {out + "/.NEW.ANS.zam-Held01", true, false, false},
      {out + "/.NEW.TXT.zam-Other1", false, root, !root},
      {out + "/.NEW.TXT.a1B2c3", false, root, false},
      {out + "/.NEW.TXT.kaBnTg", false, false, false},
      {out + "/.NEW.ANS.kaBnTg", false, false, false},
      {out + "/.NEW.TXT.zam-toolong123", false, false, false},
      {out + "/NEW.TXT.zam-AbC123", false, false, false},
      {out + "/.OLD.TXT.zam-AbC123", false, false, false},
      {board.base() + "/.zam.zam-Kill3d", false, false, true},
      {board.base() + "/.zam.Kill3d", false, false, false},
  };
  std::vector<int> locks;
  for (const Planted& p : planted) {
    write_file(p.path, "left behind");
    if (p.others) {
      ASSERT_EQ(chown(p.path.c_str(), other_user, other_user), 0) << p.path;
    }
    if (p.locked) {
      const int fd = open(p.path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(flock(fd, LOCK_EX), 0);
      locks.push_back(fd);
    }
  }
  const ChildResult run = board.run_zam();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  board.set({"include_days=9"});
  for (const Planted& p : planted) {
    SCOPED_TRACE(p.path);
    EXPECT_EQ(access(p.path.c_str(), F_OK) != 0, p.removed);
  }
  for (const int fd : locks) {
    close(fd);
  }
}

}  // namespace
}  // namespace zam::test
