/*
 * Checks three things about a headless run: the text it leaves of the screen, the keys it takes
 * from a descriptor, and the video mode it picks. The first test calls final_screen_text on a bare
 * Console. The pipe tests share a fixture whose backend reads keys from one pipe and writes the
 * screen to another, while the test holds the opposite ends. It all runs in turn in one thread, so
 * bytes are typed before wait_key asks for them.
 */
#include "platform/backend/headless_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fake_clock.h"
#include "platform/backend/keys.h"

namespace zam::platform {
namespace {

TEST(FinalScreenText, Table) {
  struct Placed {
    int col, row;
    std::uint8_t ch;
  };
  struct Case {
    const char* name;
    std::vector<Placed> cells;
    std::string expected;
  };
  // Positions count from 1. The x at column 3, row 3 gives two line ends for the empty rows, two
  // blanks, then itself; a at column 1 and z at column 80 leave columns 2 to 79 between them,
  // hence 78 blanks.
  const Case cases[] = {
      {"a blank screen prints nothing", {}, ""},
      {"NUL cells are blank too", {{5, 5, 0x00}}, ""},
      {"trailing blanks are cut", {{1, 1, 'a'}, {2, 1, 'b'}}, "ab\n"},
      {"leading blanks and empty rows above are kept", {{3, 3, 'x'}}, "\n\n  x\n"},
      {"blanks between are kept", {{1, 1, 'a'}, {80, 1, 'z'}}, "a" + std::string(78, ' ') + "z\n"},
      {"empty rows below the last text are dropped", {{1, 24, 'e'}}, std::string(23, '\n') + "e\n"},
      {"the last row", {{1, 25, 'l'}}, std::string(24, '\n') + "l\n"},
      {"glyphs in UTF-8, controls included", {{1, 1, 0x1B}, {2, 1, 0xC9}, {3, 1, 0x07}}, "←╔•\n"},
      {"a no-break space is not cut", {{1, 1, 'a'}, {2, 1, 0xFF}}, "a\u00A0\n"},
  };
  for (const Case& c : cases) {
    Console con;
    for (const Placed& p : c.cells) {
      // The attribute gives each placed cell a background colour, yet the NUL case still expects
      // no text: the character alone decides what is blank.
      con.set_cell(p.col, p.row, Cell{p.ch, 0x1F});
    }
    EXPECT_EQ(final_screen_text(con), c.expected) << c.name;
  }
}

// A headless backend reading from a pipe and writing to another.
class HeadlessPipes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(keys_), 0);
    ASSERT_EQ(pipe(screen_), 0);
    backend_ = std::make_unique<HeadlessBackend>(keys_[0], screen_[1]);
    backend_->start(con_);
  }
  void TearDown() override {
    for (int fd : {keys_[0], keys_[1], screen_[0], screen_[1]}) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(keys_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Closing the only write end is what lets the reader see end of file. The -1 keeps TearDown from
  // closing the same number twice.
  void end_input() {
    close(keys_[1]);
    keys_[1] = -1;
  }
  std::vector<std::uint16_t> keys_until_end() {
    std::vector<std::uint16_t> got;
    // Ends only when wait_key gives no value, so tests call end_input() first.
    while (const std::optional<std::uint16_t> key = backend_->wait_key()) {
      got.push_back(*key);
    }
    return got;
  }

  int keys_[2] = {-1, -1};
  int screen_[2] = {-1, -1};
  Console con_;
  std::unique_ptr<HeadlessBackend> backend_;
};

TEST_F(HeadlessPipes, KeysThenEndOfInput) {
  // Eight bytes make four keys: a, ESC [ A for up, ESC O P for F1, and CR for Enter.
  type("a\x1B[A\x1BOP\r");
  end_input();
  EXPECT_EQ(keys_until_end(),
            (std::vector<std::uint16_t>{key::typed('a'), key::up, key::f1, key::enter}));
  // Once ended, always ended.
  EXPECT_FALSE(backend_->wait_key().has_value());
}

TEST_F(HeadlessPipes, EscapeNotFollowedAtOnceIsLone) {
  type("\x1B");
  // The writer keeps the pipe open, with nothing more yet: ESC, without a hang.
  EXPECT_EQ(backend_->wait_key(), std::optional<std::uint16_t>(key::esc));
  type("r");
  EXPECT_EQ(backend_->wait_key(), std::optional<std::uint16_t>(key::typed('r')));
  // ESC and a letter together are still two keys: a pipe has no Alt.
  type("\x1Bs");
  end_input();
  EXPECT_EQ(keys_until_end(), (std::vector<std::uint16_t>{key::esc, key::typed('s')}));
}

TEST_F(HeadlessPipes, NothingIsEverWaiting) {
  type("abc");
  EXPECT_FALSE(backend_->key_waiting());
  EXPECT_EQ(backend_->wait_key(), std::optional<std::uint16_t>(key::typed('a')));
  EXPECT_FALSE(backend_->key_waiting());
}

TEST_F(HeadlessPipes, ShutdownWritesTheScreen) {
  con_.put_text("Nothing To Do\n\r");
  // Row 2 stays empty and column 10 puts nine blanks before the two line glyphs; the two blanks
  // after "end" are cut.
  con_.go_to(10, 3);
  con_.put_text("\xC4\xC4 end  ");
  backend_->shutdown();
  // Must follow shutdown(), which still writes to this end. Left open, it would make the read loop
  // block after the last byte instead of getting 0.
  close(screen_[1]);
  screen_[1] = -1;
  std::string out;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(screen_[0], buffer, sizeof buffer)) > 0) {
    out.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(out, "Nothing To Do\n\n         ── end\n");
}

TEST_F(HeadlessPipes, WaitsUseTheReplaceableClock) {
  // Takes over by being constructed, since nothing hands it to the backend, so it has to exist
  // before the waits. The wait of 0 is expected in its list too.
  test::FakeClock clock;
  backend_->wait_ms(250);
  backend_->wait_ms(0);
  EXPECT_EQ(clock.sleeps, (std::vector<int>{250, 0}));
}

TEST(HeadlessVideoMode, MonochromeWhenNoColorIsSet) {
  struct Case {
    const char* no_color;  // nullptr: unset
    int expected;
  };
  const Case cases[] = {
      {nullptr, video_mode_colour}, {"", video_mode_colour}, {"1", video_mode_mono}};
  for (const Case& c : cases) {
    if (c.no_color == nullptr) {
      unsetenv("NO_COLOR");
    } else {
      setenv("NO_COLOR", c.no_color, 1);
    }
    Console con;
    HeadlessBackend backend(-1, -1);
    backend.start(con);
    EXPECT_EQ(con.video_mode(), c.expected) << (c.no_color ? c.no_color : "unset");
  }
  // The last case leaves NO_COLOR at 1, and the environment is shared by the whole process, so
  // later tests would see it.
  unsetenv("NO_COLOR");
}

}  // namespace
}  // namespace zam::platform
