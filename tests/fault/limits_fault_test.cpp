// Limits and odd files that once hung or silently killed a run: a file-size
// limit whose SIGXFSZ was left to kill, FIFOs where files belong, a start
// through PATH on a system without /proc, and too few file descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"
#include "spawn.h"

namespace zam::test {
namespace {

// Runs argv to the end with a 10 s limit, standard error in a file.
struct Ended {
  // Holds the exit status, 128 plus the signal number for a run that a signal ended, or -1 for one
  // stopped at the time limit, which matches no code the tests expect.
  int code = -1;
  std::string err;
};
// Polls instead of blocking in waitpid, so that a hang becomes a failed expectation and not a
// stuck test program. The options come by value because stderr_path is set here for each call; a
// caller can use the same SpawnOptions again.
Ended run_spawned(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& env,
                  SpawnOptions options) {
  TempDir scratch;
  options.stderr_path = scratch / "stderr";
  const pid_t pid = start_program(argv, env, options);
  const long long give_up = now_us() + 10000000;
  int status = 0;
  // With WNOHANG, 0 means that the child still runs; once its pid comes back, status is filled in
  // and the child is reaped.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (now_us() > give_up) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends soon, and it leaves no zombie for
      // later waits to find.
      waitpid(pid, &status, 0);
      return {-1, "hung: " + read_file(scratch / "stderr")};
    }
    usleep(2000);
  }
  // The same convention as a shell's: a death by SIGXFSZ, 25 on x86 Linux, would give 153, so it
  // cannot pass for the 7 or 3 expected below.
  const int code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return {code, read_file(scratch / "stderr")};
}

TEST(LimitsFault, FileSizeLimitIsReportedLikeAFullDisk) {
  Board board;
  board.write_users(new_users(1, 200));  // some 16 KB per bulletin
  write_file(board.ascii_bulletin(), "old ascii");
  write_file(board.ansi_bulletin(), "old ansi");
  SpawnOptions limited;
  limited.file_size_limit = 4096;

  const Ended run = run_spawned({board.program()}, board.env(), limited);
  EXPECT_EQ(run.code, 7) << run.err;
  EXPECT_NE(run.err.find("zam: cannot write ASCII bulletin"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(board.ascii_bulletin()), "old ascii");
  EXPECT_EQ(read_file(board.ansi_bulletin()), "old ansi");
  // The listing must match exactly, so a partly written new file under any other name fails here
  // too.
  EXPECT_EQ(list_dir(board.out_dir()), (std::vector<std::string>{"NEW.ANS", "NEW.TXT"}));

  const std::string image = read_file(board.program());
  const Ended set = run_spawned({zamcfg_binary(), "set", board.program(), "include_days=9"},
                                board.env(), limited);
  EXPECT_EQ(set.code, 3) << set.err;
  EXPECT_NE(set.err.find("File too large"), std::string::npos) << set.err;
  // EXPECT_TRUE on the comparison keeps a failure from printing two binary images, as EXPECT_EQ
  // would.
  EXPECT_TRUE(read_file(board.program()) == image) << "the program file changed";
  EXPECT_EQ(list_dir(board.base()), (std::vector<std::string>{"c", "zam"}));
}

// Under ulimit -n from barely enough to start to enough for everything, each
// run and each save leaves no hidden file behind, tells a lack of
// descriptors as such (not as a missing folder), and exits 0 only when it
// saved.
TEST(LimitsFault, FewFileDescriptorsLeaveNoHiddenFileAndAreNamed) {
  if (access("/usr/bin/prlimit", X_OK) != 0) {
    GTEST_SKIP() << "needs prlimit (util-linux)";
  }
  if (sanitizer_build()) {
    GTEST_SKIP() << "a sanitizer's run time needs descriptors of its own, and fails without them";
  }
  Board board;
  board.write_users(new_users(1, 20));
  const std::string json = board.out_dir() + "/L.JSN";
  bool some_run_was_short = false;
  // The limit is one more than the highest descriptor allowed: at 4, a process with its three
  // standard streams open can open just one more file at a time.
  for (int descriptors = 4; descriptors <= 24; ++descriptors) {
    SCOPED_TRACE("ulimit -n " + std::to_string(descriptors));
    const std::string limit = "--nofile=" + std::to_string(descriptors);
    // prlimit sets the limit on itself and then executes the command, which inherits it. The "--"
    // ends prlimit's own options, so that --json reaches the program.
    std::vector<std::string> run = {"/usr/bin/prlimit", limit,    "--",
                                    board.program(),    "--json", json};
    const Ended ran = run_spawned(run, board.env(), {});
    std::vector<std::string> outputs;
    for (const std::string& name : list_dir(board.out_dir())) {
      EXPECT_NE(name.front(), '.') << ran.err;
      outputs.push_back(name);
    }
    // The exit code of the run is not checked, as it may differ with the limit; what counts is how
    // the failure is worded.
    EXPECT_EQ(ran.err.find("No such file"), std::string::npos) << ran.err;
    if (ran.err.find("Too many open files") != std::string::npos) {
      some_run_was_short = true;
      EXPECT_NE(ran.err.find("out of file descriptors"), std::string::npos) << ran.err;
    }
    // Emptying the folder makes the next, higher limit start without bulletins, so its listing
    // shows only what that run made.
    for (const std::string& name : outputs) {
      ASSERT_EQ(unlink((board.out_dir() + "/" + name).c_str()), 0);
    }

    // The value changes with each pass, so finding it below proves that this save took effect and
    // not an earlier one. The newline in the search keeps include_days=4 from matching
    // include_days=45.
    const std::string days = "include_days=" + std::to_string(descriptors);
    const Ended set = run_spawned(
        {"/usr/bin/prlimit", limit, "--", zamcfg_binary(), "set", board.program(), days},
        board.env(), {});
    EXPECT_EQ(list_dir(board.base()), (std::vector<std::string>{"c", "zam"})) << set.err;
    // Runs without the limit, so it can read the settings even where the save could not.
    const ChildResult shown = board.run_zamcfg("show", {});
    const bool saved = shown.out.find(days + "\n") != std::string::npos;
    EXPECT_EQ(set.code == 0, saved) << set.err << shown.out;
    if (!saved) {
      EXPECT_NE(set.err.find("zamcfg: "), std::string::npos);
    }
  }
  // Guards against a test that passes without having tried anything: the checks on the wording
  // apply only to runs that ran short.
  EXPECT_TRUE(some_run_was_short) << "no limit was low enough to matter";
}

TEST(LimitsFault, FifosNeverHang) {
  Board board;
  board.write_users(new_users(1, 2));
  ASSERT_EQ(board.run_zam().exit_code, 0);
  const std::string bulletin = read_file(board.ascii_bulletin());

  // A bulletin FIFO without a reader is reported; with one it is written.
  ASSERT_EQ(unlink(board.ascii_bulletin().c_str()), 0);
  ASSERT_EQ(mkfifo(board.ascii_bulletin().c_str(), 0644), 0);
  Ended run = run_spawned({board.program()}, board.env(), {});
  EXPECT_EQ(run.code, 7) << run.err;
  EXPECT_NE(run.err.find("zam: cannot write ASCII bulletin C:\\OUT\\NEW.TXT (" +
                         board.ascii_bulletin() + "): a FIFO that nobody reads"),
            std::string::npos)
      << run.err;
  TempDir caught;
  const pid_t reader = fork();
  if (reader == 0) {
    // This open blocks until the run opens the FIFO for writing, and the read loop ends when the
    // last writer closes it.
    const int in = open(board.ascii_bulletin().c_str(), O_RDONLY);
    const int out = open((caught / "text").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char buffer[4096];
    ssize_t n = 0;
    while (in >= 0 && (n = read(in, buffer, sizeof buffer)) > 0) {
      if (write(out, buffer, static_cast<std::size_t>(n)) != n) {
        // _exit skips the destructors and exit handlers that the forked child shares with the test
        // process.
        _exit(1);
      }
    }
    _exit(0);
  }
  // The reader must be there first.
  for (int i = 0; i < 100; ++i) {
    usleep(5000);
  }
  run = run_spawned({board.program()}, board.env(), {});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(wait_program(reader), 0);
  EXPECT_EQ(read_file(caught / "text"), bulletin);

  // GT.CNF, the user file and zamcfg's program: refused at once.
  struct Fifo {
    const char* what;
    std::string path;
    std::vector<std::string> argv;
    int code;
  };
  // The order matters, since each FIFO stays in place for the later cases. GT.CNF comes last: with
  // both it and the user file being FIFOs the run ends with 3, so putting it first would hide the
  // 1 expected for the user file.
  const Fifo fifos[] = {
      {"user file", board.user_file_path(), {board.program()}, 1},
      {"zamcfg show", board.base() + "/fifo", {zamcfg_binary(), "show", board.base() + "/fifo"}, 3},
      {"GT.CNF", board.gt_cnf(), {board.program()}, 3},
  };
  for (const Fifo& f : fifos) {
    SCOPED_TRACE(f.what);
    // The result is ignored because the path for zamcfg show does not exist yet; mkfifo fails if
    // any name is left in the way.
    unlink(f.path.c_str());
    ASSERT_EQ(mkfifo(f.path.c_str(), 0644), 0);
    const Ended ended = run_spawned(f.argv, board.env(), {});
    EXPECT_EQ(ended.code, f.code) << ended.err;
    EXPECT_NE(ended.err.find(f.path + ": not a regular file"), std::string::npos) << ended.err;
  }
}

// Without /proc, a zam started through PATH finds its program file as execvp
// did, and saves only into a file that carries the zam program file marker.
TEST(LimitsFault, WithoutProcTheProgramIsFoundThroughPath) {
  if (sanitizer_build() || !can_mount_tmpfs()) {
    GTEST_SKIP() << "needs a mount namespace, and a run time that does without /proc";
  }
  Board board;
  TempDir elsewhere;
  const std::string stranger = "an unrelated file named zam\n";
  write_file(elsewhere / "zam", stranger);
  make_dirs(elsewhere / "bin");
  const std::string fake = "#!/bin/sh\n# another program named zam\n";
  write_file(elsewhere / "bin/zam", fake);
  // A search through PATH passes over files that are not executable, so without this the second
  // case would not stop at the script.
  ASSERT_EQ(chmod((elsewhere / "bin/zam").c_str(), 0755), 0);

  struct Case {
    const char* what;
    std::string path;
    std::string keys;
    bool saved;
  };
  const Case cases[] = {
      {"the program's own directory in PATH", "/usr/bin:" + board.base(), "114\rS", true},
      {"another zam first in PATH", elsewhere / "bin" + ":" + board.base(), "115\rS\x1By", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    write_file(scratch / "keys", c.keys);
    SpawnOptions options;
    // The real program is executed while argv[0] is only "zam", so without /proc the name and PATH
    // are what it has to go by. In the second case they lead to the script instead.
    options.executable = board.program();
    options.hide_proc = true;
    // The current folder holds an unrelated zam, which a lookup of the bare name relative to it
    // would hit.
    options.cwd = elsewhere.path();
    options.stdin_path = scratch / "keys";
    std::map<std::string, std::string> env = board.env();
    env["PATH"] = c.path;
    const Ended edit = run_spawned({"zam", "CONFIG"}, env, options);
    EXPECT_EQ(edit.code, 0) << edit.err;
    EXPECT_EQ(read_file(elsewhere / "zam"), stranger);
    EXPECT_EQ(read_file(elsewhere / "bin/zam"), fake);
    const ChildResult show = board.run_zamcfg("show", {});
    const std::string days = "include_days=" + c.keys.substr(1, 2) + "\n";
    EXPECT_EQ(show.out.find(days) != std::string::npos, c.saved) << show.out;
    if (!c.saved) {
      EXPECT_NE(
          edit.err.find(elsewhere / "bin/zam" + ": not a zam program file; settings not saved"),
          std::string::npos)
          << edit.err;
    }
  }
}

}  // namespace
}  // namespace zam::test
