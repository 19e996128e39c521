// Bulletins that are FIFOs, and other users' files in a shared sticky folder.
// A FIFO's reader that goes away early, or never reads, costs that bulletin
// alone; in a sticky world-writable folder, a FIFO or file that belongs to
// neither us nor the folder's owner is refused, as the kernel's
// protected_fifos and protected_regular rules refuse them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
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

constexpr uid_t nobody = 65534;

// Runs zam to the end, killed after limit_ms.
TimedRun run_for(const Board& board, long long limit_ms) {
  return run_with_limit({board.program()}, board.env(), limit_ms);
}

std::string ansi_failure(const Board& board, const std::string& reason) {
  return "zam: cannot write ANSI bulletin C:\\OUT\\NEW.ANS (" + board.ansi_bulletin() +
         "): " + reason;
}

// The reader reads a little of a bulletin larger than a pipe holds, then
// closes its end: the write fails with EPIPE, which is reported for that
// bulletin, and the run goes on to write the other one.
TEST(FifoFault, ReaderThatClosesEarlyCostsOnlyItsBulletin) {
  Board board;
  board.write_users(new_users(1, 3000));
  ASSERT_EQ(mkfifo(board.ansi_bulletin().c_str(), 0644), 0);
  const int read_end = open(board.ansi_bulletin().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(read_end, 0);
  const pid_t reader = fork();
  if (reader == 0) {
    pollfd wait_for{read_end, POLLIN, 0};
    char some[100];
    const bool got = poll(&wait_for, 1, 20000) == 1 && read(read_end, some, sizeof some) > 0;
    _exit(got ? 0 : 1);
  }
  close(read_end);

  const TimedRun run = run_for(board, 25000);
  EXPECT_EQ(wait_program(reader), 0);
  EXPECT_EQ(run.code, 7) << run.err;
  EXPECT_NE(run.err.find(ansi_failure(board, "Broken pipe")), std::string::npos) << run.err;
  EXPECT_NE(read_file(board.ascii_bulletin()).find("USER 003000"), std::string::npos);
  std::string before_summary;
  EXPECT_EQ(run_summary(run.err, &before_summary).rfind("exit code 7: 3000 users listed", 0), 0u)
      << run.err;
}

// A reader that holds the FIFO open and never reads: the write gives up in
// bounded time, with the reason, and the other bulletin is written.
TEST(FifoFault, ReaderThatNeverReadsDoesNotHangTheRun) {
  Board board;
  board.write_users(new_users(1, 3000));
  ASSERT_EQ(mkfifo(board.ansi_bulletin().c_str(), 0644), 0);
  const int read_end = open(board.ansi_bulletin().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(read_end, 0);
  const TimedRun run = run_for(board, 25000);
  close(read_end);
  EXPECT_EQ(run.code, 7) << run.err;
  EXPECT_NE(run.err.find(ansi_failure(board, "")), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("its reader took no bytes for"), std::string::npos) << run.err;
  EXPECT_NE(read_file(board.ascii_bulletin()).find("USER 003000"), std::string::npos);
}

// A shared 1777 bulletin folder, where another user has made the ANSI
// bulletin a FIFO that they hold open without reading, and the ASCII
// bulletin a file of their own.  A root run refuses both at once, saying
// why; in a folder that user owns, their file is theirs to give us.
TEST(FifoFault, OtherUsersFilesInAStickyFolderAreRefused) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to run beside another user's files";
  }
  struct Case {
    const char* what;
    uid_t folder_owner;
    bool refused;
  };
  const Case cases[] = {
      {"folder of root", 0, true},
      {"folder of the user", nobody, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.write_users(new_users(1, 2));
    ASSERT_EQ(chown(board.out_dir().c_str(), c.folder_owner, c.folder_owner), 0);
    ASSERT_EQ(chmod(board.out_dir().c_str(), 01777), 0);
    const std::string planted = "not for zam\n";
    write_file(board.ascii_bulletin(), planted);
    ASSERT_EQ(chown(board.ascii_bulletin().c_str(), nobody, nobody), 0);
    int read_end = -1;
    if (c.refused) {
      ASSERT_EQ(mkfifo(board.ansi_bulletin().c_str(), 0666), 0);
      ASSERT_EQ(chown(board.ansi_bulletin().c_str(), nobody, nobody), 0);
      read_end = open(board.ansi_bulletin().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(read_end, 0);
    }

    const TimedRun run = run_for(board, 25000);
    if (read_end >= 0) {
      close(read_end);
    }
    EXPECT_EQ(run.code, c.refused ? 7 : 0) << run.err;
    struct stat st {};
    ASSERT_EQ(stat(board.ascii_bulletin().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody);
    if (c.refused) {
      EXPECT_LT(run.took_ms, 5000) << "refused at once, not after a wait";
      const std::string why =
          " of uid 65534, in a sticky world-writable folder of uid 0, and we are uid 0";
      EXPECT_NE(run.err.find("zam: cannot write ASCII bulletin C:\\OUT\\NEW.TXT (" +
                             board.ascii_bulletin() + "): a file" + why),
                std::string::npos)
          << run.err;
      EXPECT_NE(run.err.find(ansi_failure(board, "a FIFO" + why)), std::string::npos) << run.err;
      EXPECT_EQ(read_file(board.ascii_bulletin()), planted);
      EXPECT_EQ(list_dir(board.out_dir()), (std::vector<std::string>{"NEW.ANS", "NEW.TXT"}));
    } else {
      EXPECT_EQ(run.err.find("cannot write"), std::string::npos) << run.err;
      EXPECT_NE(read_file(board.ascii_bulletin()).find("USER 000002"), std::string::npos);
      EXPECT_NE(read_file(board.ansi_bulletin()).find("USER 000002"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zam::test
