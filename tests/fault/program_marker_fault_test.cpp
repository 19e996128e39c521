// Settings are written only into a zam program file, whichever way the path
// to it was found: a file moved over the program while a save waits for its
// lock, a path swapped for a link to another file once the marker has been
// read, and a program file that /proc/self/exe names wrongly because zam was
// started through the dynamic loader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"
#include "spawn.h"

namespace zam::test {
namespace {

const std::string passwd_like =
    "root:x:0:0:root:/root:/bin/bash\n"
    "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n";

// Whether the kernel lists pid as waiting for a lock (/proc/locks marks
// waiters with "->").
bool waits_for_lock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  const std::string needle = " " + std::to_string(pid) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos && line.find(needle) != std::string::npos) {
      return true;
    }
  }
  return false;
}

struct Ended {
  int code = -1;
  std::string err;
};

Ended finish(pid_t pid, const std::string& stderr_path) {
  const long long give_up = now_us() + 20000000;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (now_us() > give_up) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return {-1, "hung: " + read_file(stderr_path)};
    }
    usleep(2000);
  }
  return {WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status),
          read_file(stderr_path)};
}

// While the save waits for the program file's lock, which the test holds, a
// passwd-like file is renamed over the program: the save must test the file
// it then locks, and leave it as it is.
TEST(ProgramMarkerFault, FileMovedOverTheProgramDuringTheLockWaitIsNotWritten) {
  struct Writer {
    const char* what;
    std::vector<std::string> args;  // after the program or zamcfg
    bool editor;
    int code;
    std::string told;
  };
  Board source_board;
  const Writer writers[] = {
      {"zamcfg set", {"set", "", "include_days=14"}, false, 1, "is not a zam program file"},
      {"zamcfg copy", {"copy", source_board.program(), ""}, false, 1, "is not a zam program file"},
      {"the editor's S", {"CONFIG"}, true, 0, "not a zam program file; settings not saved"},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    Board board;
    const std::string moved = board.base() + "/passwd";
    write_file(moved, passwd_like);
    std::vector<std::string> argv;
    if (w.editor) {
      argv = {board.program()};
    } else {
      argv = {zamcfg_binary()};
    }
    for (const std::string& a : w.args) {
      argv.push_back(a.empty() ? board.program() : a);
    }
    TempDir scratch;
    write_file(scratch / "keys", "114\rS\x1By");
    SpawnOptions options;
    options.stderr_path = scratch / "stderr";
    options.stdin_path = scratch / "keys";

    const int held = open(board.program().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const pid_t pid = start_program(argv, board.env(), options);
    ASSERT_GT(pid, 0);
    const long long give_up = now_us() + 10000000;
    while (!waits_for_lock(pid) && now_us() < give_up) {
      usleep(1000);
    }
    const bool waited = waits_for_lock(pid);
    ASSERT_EQ(rename(moved.c_str(), board.program().c_str()), 0);
    close(held);
    const Ended ended = finish(pid, scratch / "stderr");
    EXPECT_TRUE(waited) << "the writer never waited for the lock";
    EXPECT_EQ(ended.code, w.code) << ended.err;
    EXPECT_NE(ended.err.find(w.told), std::string::npos) << ended.err;
    EXPECT_EQ(read_file(board.program()), passwd_like);
    EXPECT_EQ(list_dir(board.base()), (std::vector<std::string>{"c", "zam"}));
  }
}

// Started as "ld.so ./zam CONFIG", the image we run from is the loader, and
// /proc/self/exe names it: S must not give the loader a settings trailer.
// The save writes its trailer into the file itself (nobody owns the program
// file but may not write its folder).  strace holds each open of the path for
// a second; once the open on which the marker is read has returned, the
// folder's owner swaps the path for a link to another file of nobody's.  The
// bytes must land in the file whose marker was read, never in that one.
TEST(ProgramMarkerFault, PathSwappedAfterTheMarkerTestIsNotWritten) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0 ||
      access("/usr/bin/strace", X_OK) != 0 || sanitizer_build()) {
    GTEST_SKIP() << "needs root, setpriv, strace, and a build whose timing strace can hold";
  }
  if (wait_program(start_program({"/usr/bin/strace", "-qq", "-o", "/dev/null", "/bin/true"}, {})) !=
      0) {
    GTEST_SKIP() << "strace may not trace here";
  }
  Board board;
  ASSERT_EQ(chmod(board.base().c_str(), 0755), 0);
  const std::string zamcfg = board.base() + "/zamcfg";
  copy_file(zamcfg_binary(), zamcfg);
  const std::string program = board.program();
  ASSERT_EQ(chown(program.c_str(), 65534, 65534), 0);
  const std::string victim = board.drive_c() + "/passwd";
  write_file(victim, passwd_like);
  ASSERT_EQ(chown(victim.c_str(), 65534, 65534), 0);
  TempDir scratch;
  const std::string trace = scratch / "trace";
  SpawnOptions spawn;
  spawn.stderr_path = scratch / "stderr";
  const pid_t saver = start_program({"/usr/bin/strace",
                                     "-f",
                                     "-qq",
                                     "-o",
                                     trace,
                                     "-P",
                                     program,
                                     "-e",
                                     "trace=openat",
                                     "-e",
                                     "inject=openat:delay_enter=1000000",
                                     "/usr/bin/setpriv",
                                     "--reuid=65534",
                                     "--regid=65534",
                                     "--clear-groups",
                                     "--",
                                     zamcfg,
                                     "set",
                                     program,
                                     "include_days=77"},
                                    board.env(), spawn);
  ASSERT_GT(saver, 0);
  const long long give_up = now_us() + 20000000;
  bool swapped = false;
  while (!swapped && now_us() < give_up) {
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t result = line.rfind(") = ");
      if (line.find("O_NOATIME") != std::string::npos && result != std::string::npos &&
          std::isdigit(static_cast<unsigned char>(line[result + 4])) != 0) {
        ASSERT_EQ(rename(program.c_str(), (program + ".moved").c_str()), 0);
        ASSERT_EQ(symlink(victim.c_str(), program.c_str()), 0);
        swapped = true;
        break;
      }
    }
    usleep(2000);
  }
  const Ended ended = finish(saver, scratch / "stderr");
  ASSERT_TRUE(swapped) << "the marker's open was not seen: " << read_file(trace);
  EXPECT_TRUE(read_file(victim) == passwd_like)
      << "the settings landed in the linked file: " << ended.err;
  ChildOptions show;
  show.argv = {zamcfg_binary(), "show", program + ".moved"};
  const ChildResult shown = run_child(show);
  EXPECT_EQ(ended.code == 0, shown.out.find("include_days=77\n") != std::string::npos)
      << ended.err << shown.out;
}

TEST(ProgramMarkerFault, SaveThroughTheDynamicLoaderLeavesTheLoaderAlone) {
  const std::string system_loader = "/lib64/ld-linux-x86-64.so.2";
  if (access(system_loader.c_str(), X_OK) != 0) {
    GTEST_SKIP() << "no " << system_loader;
  }
  if (sanitizer_build()) {
    GTEST_SKIP() << "a sanitizer's run time expects to be started by the system's loader";
  }
  Board board;
  const std::string loader = board.base() + "/ld.so";
  copy_file(system_loader, loader);
  const std::string before = read_file(loader);
  // The loader's own file holds no settings: the first-run notice takes a
  // key, then S, which fails and keeps the editor open, then ESC Y.
  ChildOptions options;
  options.argv = {loader, board.program(), "CONFIG"};
  options.env = board.env();
  options.stdin_data = " S\x1By";
  const ChildResult edit = run_child(options);
  EXPECT_EQ(edit.exit_code, 0) << edit.err;
  EXPECT_NE(edit.err.find(loader + ": not a zam program file; settings not saved"),
            std::string::npos)
      << edit.err;
  EXPECT_TRUE(read_file(loader) == before) << "the loader changed";
  EXPECT_EQ(list_dir(board.base()), (std::vector<std::string>{"c", "ld.so", "zam"}));
}

}  // namespace
}  // namespace zam::test
