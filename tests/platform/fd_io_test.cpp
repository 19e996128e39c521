#include "platform/process/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "signal_storm.h"

namespace zam::platform {
namespace {

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>(i * 131 % 251);
  }
  return bytes;
}

class Pipe {
 public:
  Pipe() {
    EXPECT_EQ(pipe(fds_), 0);
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  int read_end() const {
    return fds_[0];
  }
  int write_end() const {
    return fds_[1];
  }
  void close_read() {
    if (fds_[0] >= 0) {
      close(fds_[0]);
      fds_[0] = -1;
    }
  }
  void close_write() {
    if (fds_[1] >= 0) {
      close(fds_[1]);
      fds_[1] = -1;
    }
  }

 private:
  int fds_[2] = {-1, -1};
};

// A write to a pipe nobody reads fails with EPIPE instead of ending the test.
class PipeSignalIgnored {
 public:
  PipeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~PipeSignalIgnored() {
    sigaction(SIGPIPE, &saved_, nullptr);
  }
  PipeSignalIgnored(const PipeSignalIgnored&) = delete;
  PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

 private:
  struct sigaction saved_ {};
};

// A slow reader keeps the pipe full, so that the writer blocks, is
// interrupted over and over, and gets short writes: every byte still arrives,
// once and in order.
TEST(FdIo, WriteAllGoesOnThroughSignalsAndShortWrites) {
  const std::string sent = pattern(2 * 1024 * 1024);
  Pipe pipe;
  std::string received;
  std::thread reader([&] {
    testing::SignalsBlocked quiet;
    char buffer[8192];
    for (;;) {
      const long n = read_some(pipe.read_end(), buffer, sizeof buffer);
      if (n <= 0) {
        break;
      }
      received.append(buffer, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });
  bool ok = false;
  int signals = 0;
  {
    testing::SignalStorm storm;
    ok = write_all(pipe.write_end(), sent);
    signals = testing::SignalStorm::count();
  }
  pipe.close_write();
  reader.join();
  EXPECT_TRUE(ok);
  EXPECT_GT(signals, 0);
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);
}

// The bytes come in pieces, between signals: read_full waits for them all,
// and stops short only at the end of the input.
TEST(FdIo, ReadFullGathersPiecesUntilTheEnd) {
  const std::string sent = pattern(300000);
  PipeSignalIgnored no_sigpipe;
  Pipe pipe;
  std::thread writer([&] {
    testing::SignalsBlocked quiet;
    for (std::size_t at = 0; at < sent.size(); at += 1000) {
      write_all(pipe.write_end(), sent.data() + at, std::min<std::size_t>(1000, sent.size() - at));
      std::this_thread::sleep_for(std::chrono::microseconds(10));
    }
    pipe.close_write();
  });
  std::string first(200000, '\0');
  std::string rest(200000, '\0');
  long got_first = 0;
  long got_rest = 0;
  {
    testing::SignalStorm storm;
    got_first = read_full(pipe.read_end(), first.data(), first.size());
    got_rest = read_full(pipe.read_end(), rest.data(), rest.size());
  }
  // Should a read have given up early, the writer must not wait for it.
  pipe.close_read();
  writer.join();
  EXPECT_EQ(got_first, 200000);
  EXPECT_EQ(got_rest, 100000);
  rest.resize(static_cast<std::size_t>(got_rest > 0 ? got_rest : 0));
  EXPECT_TRUE(first + rest == sent);
}

TEST(FdIo, FailuresReportErrno) {
  PipeSignalIgnored no_sigpipe;
  Pipe pipe;
  pipe.close_read();
  errno = 0;
  EXPECT_FALSE(write_all(pipe.write_end(), std::string_view("x")));
  EXPECT_EQ(errno, EPIPE);

  char byte = 0;
  errno = 0;
  EXPECT_EQ(read_some(-1, &byte, 1), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(read_full_at(-1, &byte, 1, 0), -1);
}

// A slow reader is waited for, however long it takes in all, as long as it
// keeps taking bytes; one that stops gives ETIMEDOUT after the stall limit,
// and one that goes away EPIPE.
TEST(FdIo, WriteUnlessStalledWaitsForAReaderThatReads) {
  constexpr int stall_limit_ms = 300;
  PipeSignalIgnored no_sigpipe;
  const std::string sent = pattern(1024 * 1024);
  {
    Pipe pipe;
    ASSERT_EQ(fcntl(pipe.write_end(), F_SETFL, O_NONBLOCK), 0);
    std::string received;
    std::thread reader([&] {
      char buffer[65536];
      for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long n = read_some(pipe.read_end(), buffer, sizeof buffer);
        if (n <= 0) {
          break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
      }
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(
        write_all_unless_stalled(pipe.write_end(), sent.data(), sent.size(), stall_limit_ms));
    EXPECT_GT(std::chrono::steady_clock::now() - started,
              std::chrono::milliseconds(stall_limit_ms));
    pipe.close_write();
    reader.join();
    EXPECT_TRUE(received == sent);
  }
  {
    Pipe pipe;
    ASSERT_EQ(fcntl(pipe.write_end(), F_SETFL, O_NONBLOCK), 0);
    const auto started = std::chrono::steady_clock::now();
    errno = 0;
    EXPECT_FALSE(
        write_all_unless_stalled(pipe.write_end(), sent.data(), sent.size(), stall_limit_ms));
    EXPECT_EQ(errno, ETIMEDOUT);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, std::chrono::milliseconds(stall_limit_ms));
    EXPECT_LT(took, std::chrono::milliseconds(10 * stall_limit_ms));
    pipe.close_read();
    errno = 0;
    EXPECT_FALSE(write_all_unless_stalled(pipe.write_end(), "x", 1, stall_limit_ms));
    EXPECT_EQ(errno, EPIPE);
  }
}

}  // namespace
}  // namespace zam::platform
