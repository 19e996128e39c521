// The terminal backend's frames, in this process: a TerminalBackend on a
// pseudo-terminal, its output read back into libvterm and compared cell by
// cell with the console, after random drawing of every kind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "emulated_screen.h"
#include "platform/backend/terminal_backend.h"
#include "platform/console/cp437.h"

namespace zam::platform {
namespace {

// Converts a PC colour to its ANSI number by swapping bits 0 and 2, since blue and red trade
// places: PC 4 (red) gives 1, PC 1 (blue) gives 4. The brightness bit is not covered and is added
// separately.
constexpr int ansi_order[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A terminal backend on a pseudo-terminal whose output a thread collects.
class TerminalOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixed before the backend is created, so that the colour settings of the shell that runs the
    // tests cannot change the outcome.
    setenv("TERM", "xterm-256color", 1);
    unsetenv("NO_COLOR");
    unsetenv("COLORTERM");
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // Reading starts before the backend writes its first byte. Without a reader the terminal's
    // buffer would fill up and the backend's writes would block.
    reader_ = std::thread([this] {
      char buffer[8192];
      pollfd pfd{master_, POLLIN, 0};
      while (!stop_) {
        // The 20 ms limit lets the loop look at stop_ again even when no output comes; a poll
        // without one could keep TearDown waiting in join.
        if (poll(&pfd, 1, 20) <= 0) {
          continue;
        }
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) {
          break;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(n));
      }
    });
    backend_ = std::make_unique<TerminalBackend>(slave_, slave_);
    backend_->start(con_);
  }

  // The order matters: the backend shuts down while the reader still drains what it writes, then
  // the reader is stopped and joined, and only then are the descriptors closed, because the thread
  // uses master_ until it ends.
  void TearDown() override {
    backend_->shutdown();
    backend_.reset();
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }

  // Everything written so far, once the output has been quiet for a while.
  std::string take_output() {
    // No real size equals this value, so the first look never counts as quiet. The output must
    // have the same size in two looks 30 ms apart.
    std::size_t last = static_cast<std::size_t>(-1);
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      // Taken after the sleep and released at the end of each pass, so that the reader can append
      // in between.
      std::lock_guard<std::mutex> lock(mutex_);
      if (output_.size() == last) {
        // Only the bytes since the previous call are returned. The emulated screen keeps its state
        // between calls and must get each byte once.
        std::string out = output_.substr(fed_);
        fed_ = output_.size();
        return out;
      }
      last = output_.size();
    }
  }

  // Feeds the new output to the emulated screen, then compares all 2000 cells. For example,
  // attribute 0x9C is text colour 12, expected as ANSI 1 + 8 = 9, on background 1, expected as 4,
  // with blink on.
  void expect_screen_matches(const char* when) {
    const std::string out = take_output();
    screen_.write(out);
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const test::ScreenCell c = screen_.cell(col, row);
        const Cell want = con_.cell(col, row);
        const int fg = want.attr & 0x0F;
        ASSERT_EQ(c.text, cp437_glyph(want.ch)) << when << " at " << col << "," << row;
        // Every cell must have been painted in explicit colours. One left in the terminal's
        // default colours fails here even when its glyph is right.
        ASSERT_TRUE(!c.default_fg && !c.default_bg) << when << " at " << col << "," << row;
        ASSERT_EQ(c.fg, ansi_order[fg & 7] + (fg & 8)) << when << " at " << col << "," << row;
        ASSERT_EQ(c.bg, ansi_order[(want.attr >> 4) & 7]) << when << " at " << col << "," << row;
        ASSERT_EQ(c.blink, (want.attr & 0x80) != 0) << when << " at " << col << "," << row;
      }
    }
    // The position is compared only for the normal shape; with any other shape it may differ
    // without failing the test.
    if (con_.cursor_shape() == CursorShape::normal) {
      EXPECT_EQ(screen_.cursor_col(), con_.screen_cursor_col()) << when;
      EXPECT_EQ(screen_.cursor_row(), con_.screen_cursor_row()) << when;
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
  std::size_t fed_ = 0;
  test::EmulatedScreen screen_{80, 25};
  Console con_;
  std::unique_ptr<TerminalBackend> backend_;
};

TEST_F(TerminalOnPty, FramesMatchTheConsoleAfterRandomDrawing) {
  std::mt19937 random(2024);
  // The fixed seed and the plain remainder make the generator's draws repeatable; the results of a
  // standard distribution class would depend on the library.
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(random() % (hi - lo + 1)); };
  expect_screen_matches("the first frame");
  for (int round = 0; round < 40; ++round) {
    const int ops = pick(1, 60);
    for (int op = 0; op < ops; ++op) {
      switch (pick(0, 7)) {
        case 0: {  // text with every kind of byte, controls included
          std::string text;
          for (int i = pick(1, 30); i > 0; --i) {
            text += static_cast<char>(pick(1, 255));
          }
          con_.put_text(text);
          break;
        }
        case 1:
          con_.set_attribute(pick(0, 255));
          break;
        case 2: {
          const int left = pick(1, 80);
          const int top = pick(1, 25);
          // The left and top edges are drawn first and serve as lower bounds here, so the window
          // is never inverted.
          con_.set_window(left, top, pick(left, 80), pick(top, 25));
          break;
        }
        case 3:
          con_.go_to(pick(1, 80), pick(1, 25));
          break;
        case 4:
          con_.set_cell(pick(1, 80), pick(1, 25),
                        Cell{static_cast<std::uint8_t>(pick(0, 255)),
                             static_cast<std::uint8_t>(pick(0, 255))});
          break;
        case 5:
          // Clears the whole window in only one of four cases, so that more of the earlier drawing
          // survives to be compared.
          if (pick(0, 3) == 0) {
            con_.clear_window();
          } else {
            con_.clear_to_eol();
          }
          break;
        case 6:
          con_.set_cursor_shape(pick(0, 1) == 0 ? CursorShape::normal : CursorShape::hidden);
          break;
        default:
          con_.set_wrap(pick(0, 1) == 0);
          break;
      }
    }
    backend_->flush();
    expect_screen_matches(("round " + std::to_string(round)).c_str());
    // A failed ASSERT in the helper leaves only the helper. Without this check the remaining
    // rounds would go on with a screen already known to differ.
    if (HasFatalFailure()) {
      return;
    }
  }
}

TEST_F(TerminalOnPty, StreamingOutputIsSentAtMostEverySixteenMilliseconds) {
  // Drops the output of the start, so that its frames are not counted below.
  take_output();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20000; ++i) {
    con_.go_to(1, 1);
    con_.print("record %6d", i);
  }
  const long elapsed_ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - start)
                                                .count());
  backend_->flush();
  const std::string out = take_output();
  // Each frame with changes starts by hiding the cursor.
  std::size_t frames = 0;
  for (std::size_t at = out.find("\x1B[?25l"); at != std::string::npos;
       at = out.find("\x1B[?25l", at + 1)) {
    ++frames;
  }
  EXPECT_GE(frames, 1u);
  // One frame per 16 ms, plus two for the partial interval and the final flush: 160 ms allow 12
  // frames.
  EXPECT_LE(frames, static_cast<std::size_t>(elapsed_ms / 16 + 2)) << elapsed_ms << " ms";
  screen_.write(out);
  // "record " fills columns 1 to 7 and the six-wide number columns 8 to 13, so column 13 holds the
  // last digit.
  EXPECT_EQ(screen_.cell(13, 1).text, "9");  // "record  19999": the last frame
}

}  // namespace
}  // namespace zam::platform
