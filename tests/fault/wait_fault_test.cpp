// Other processes that make a run or a save wait: another user holding
// shared locks on every output or on the program file, and a FIFO reader
// that takes a little now and then.  Whatever they do, the waits of one
// process end together, within one limit, and say whom to ask.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board.h"
#include "bulletin/renditions/png_rendition.h"
#include "child_process.h"
#include "spawn.h"

namespace zam::test {
namespace {

constexpr uid_t nobody = 65534;
// The one limit for all of a run's waits, and what a run may take beyond it.
constexpr long long wait_limit_ms = 30000;
constexpr long long slack_ms = 10000;

// nobody, holding a shared lock on each file, as a reader may, until the
// holder is destroyed.
class NobodyHolds {
 public:
  explicit NobodyHolds(const std::vector<std::string>& files) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(stop_) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(stop_[1]);
      if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) {
        _exit(1);
      }
      for (const std::string& file : files) {
        const int fd = open(file.c_str(), O_RDONLY);
        if (fd < 0 || flock(fd, LOCK_SH) != 0) {
          _exit(2);
        }
      }
      const char byte = 'r';
      static_cast<void>(write(ready[1], &byte, 1));
      char ignored;
      static_cast<void>(read(stop_[0], &ignored, 1));
      _exit(0);
    }
    close(ready[1]);
    close(stop_[0]);
    char byte = 0;
    holding_ = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~NobodyHolds() {
    close(stop_[1]);
    if (pid_ > 0) {
      waitpid(pid_, nullptr, 0);
    }
  }
  NobodyHolds(const NobodyHolds&) = delete;
  NobodyHolds& operator=(const NobodyHolds&) = delete;
  bool holding() const {
    return holding_;
  }
  pid_t pid() const {
    return pid_;
  }

 private:
  int stop_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool holding_ = false;
};

// Runs argv with the board's environment to the end, with keys on standard input, killed after
// limit_ms.
TimedRun run_for(const std::vector<std::string>& argv,
                 const Board& board,
                 long long limit_ms,
                 const std::string& keys = "") {
  return run_with_limit(argv, board.env(), limit_ms, keys);
}

class WaitFault : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "needs root, to hold the locks as another user";
    }
    board_.write_users(new_users(1, 3));
    // nobody may reach and read the outputs and the program file.
    for (const std::string& dir : {board_.base(), board_.drive_c(), board_.out_dir()}) {
      ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    }
  }
  Board board_;
};

const std::string held_by_nobody = "user nobody (uid 65534) has held a lock on it ";

// The line of err that names path, or "".
std::string line_naming(const std::string& err, const std::string& path) {
  const std::size_t at = err.find(path);
  if (at == std::string::npos) {
    return "";
  }
  const std::size_t start = err.rfind('\n', at);
  const std::size_t end = err.find('\n', at);
  return err.substr(start == std::string::npos ? 0 : start + 1,
                    end == std::string::npos ? std::string::npos : end - start - 1);
}
const std::string what_to_do = "; not written: ask that user to let it go, or end that process";

// Every output held: the run waits once, not once for each, and names the
// holder on each line.
TEST_F(WaitFault, SharedLocksOnEveryOutputCostOneWait) {
  std::vector<std::string> args;
  std::vector<std::string> outputs = {board_.ascii_bulletin(), board_.ansi_bulletin()};
  const std::pair<const char*, const char*> renditions[] = {
      {"--utf8", "NEW.UTF"}, {"--utf8-ascii", "NEW.ASC"}, {"--html", "NEW.HTM"},
      {"--json", "NEW.JSN"}, {"--png", "NEW.PNG"},
  };
  for (const auto& [option, name] : renditions) {
    if (std::string(option) == "--png" && !bulletin::png_supported()) {
      continue;
    }
    args.insert(args.end(), {option, board_.out_dir() + "/" + name});
    outputs.push_back(board_.out_dir() + "/" + name);
  }
  for (const std::string& output : outputs) {
    write_file(output, "yesterday's\n");
    ASSERT_EQ(chmod(output.c_str(), 0644), 0);
  }
  const NobodyHolds holder(outputs);
  ASSERT_TRUE(holder.holding());

  std::vector<std::string> argv = {board_.program(), "-q"};
  argv.insert(argv.end(), args.begin(), args.end());
  const TimedRun run = run_for(argv, board_, 3 * wait_limit_ms);
  EXPECT_LT(run.took_ms, wait_limit_ms + slack_ms) << run.err;
  EXPECT_GE(run.took_ms, wait_limit_ms - 1000) << run.err;
  for (const std::string& output : outputs) {
    SCOPED_TRACE(output);
    EXPECT_EQ(read_file(output), "yesterday's\n");
    EXPECT_NE(line_naming(run.err, output).find(held_by_nobody), std::string::npos) << run.err;
  }
  EXPECT_EQ(count_substr(run.err, what_to_do), static_cast<int>(outputs.size())) << run.err;
  EXPECT_NE(run.err.find("(process " + std::to_string(holder.pid()) + ")"), std::string::npos)
      << run.err;
}

// The program file held: a save, by zamcfg or the editor's S, waits for the
// same limit, and no longer, says whom to ask, and leaves the settings as
// they were.
TEST_F(WaitFault, ASharedLockOnTheProgramFileBoundsASave) {
  struct Saver {
    const char* what;
    std::vector<std::string> argv;
    std::string keys;
    bool fails;  // the editor goes on after a failed save, and is left
  };
  const Saver savers[] = {
      {"zamcfg set", {zamcfg_binary(), "set", board_.program(), "include_days=9"}, "", true},
      {"the editor's S", {board_.program(), "CONFIG"}, "19\rS\x1By", false},
  };
  const std::string before = read_file(board_.program());
  const NobodyHolds holder({board_.program()});
  ASSERT_TRUE(holder.holding());
  for (const Saver& saver : savers) {
    SCOPED_TRACE(saver.what);
    const TimedRun set = run_for(saver.argv, board_, 3 * wait_limit_ms, saver.keys);
    EXPECT_EQ(set.code != 0, saver.fails) << set.err;
    EXPECT_NE(set.code, -1) << set.err;
    EXPECT_LT(set.took_ms, wait_limit_ms + slack_ms) << set.err;
    EXPECT_NE(set.err.find(board_.program() + ": " + held_by_nobody + "for 30 s (process "),
              std::string::npos)
        << set.err;
    EXPECT_NE(set.err.find(what_to_do), std::string::npos) << set.err;
    EXPECT_TRUE(read_file(board_.program()) == before) << "the program file changed";
  }
}

// A reader that takes 4 KiB every 2 s never stalls for the stall rule's
// 10 s, yet at that pace the bulletin would take minutes: the write ends
// with the run's limit for waits, saying so, and the other bulletin is
// written.
TEST_F(WaitFault, ASlowFifoReaderHoldsTheRunNoLongerThanTheLimit) {
  board_.write_users(new_users(1, 3000));
  ASSERT_EQ(mkfifo(board_.ansi_bulletin().c_str(), 0644), 0);
  const int read_end = open(board_.ansi_bulletin().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(read_end, 0);
  const pid_t reader = fork();
  if (reader == 0) {
    char some[4096];
    for (int i = 0; i < 200; ++i) {
      pollfd wait_for{read_end, POLLIN, 0};
      if (poll(&wait_for, 1, 20000) != 1 || read(read_end, some, sizeof some) <= 0) {
        _exit(0);
      }
      usleep(2000000);
    }
    _exit(0);
  }
  close(read_end);

  const TimedRun run = run_for({board_.program(), "-q"}, board_, 3 * wait_limit_ms);
  kill(reader, SIGKILL);
  wait_program(reader);
  EXPECT_EQ(run.code, 7) << run.err;
  EXPECT_LT(run.took_ms, wait_limit_ms + slack_ms) << run.err;
  EXPECT_NE(
      run.err.find("zam: cannot write ANSI bulletin C:\\OUT\\NEW.ANS (" + board_.ansi_bulletin() +
                   "): its reader is too slow: a run waits 30 s in all for others, and "
                   "they are spent; the reader has only part of it"),
      std::string::npos)
      << run.err;
  EXPECT_NE(read_file(board_.ascii_bulletin()).find("USER 003000"), std::string::npos);
}

}  // namespace
}  // namespace zam::test
