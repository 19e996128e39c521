// The run's screens, checked cell by cell on the console in memory.
#include "bulletin/run_screens.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "cell_attr.h"
#include "exit_code.h"
#include "memory_console.h"
#include "platform/console/console.h"

namespace zam::bulletin {
namespace {

using platform::console;
using platform::CursorShape;
using test::attr;

// Text at screen columns from..from+length-1 of a row.
std::string text_at(int row, int from, int length) {
  return console().row_text(row).substr(static_cast<std::size_t>(from - 1),
                                        static_cast<std::size_t>(length));
}

TEST(OpenFailure, NamesThePathWithTheHint) {
  struct Case {
    bool lan;
    const char* path;
    const char* hint;
    int hint_col;
  };
  const Case cases[] = {
      {false,   "C:\\GT\\USER.CTL",   "Please Double Check Your GTPATH", 25},
      { true, "F:\\LAN\\_USER.CTL", "Please Double Check Your LAN PATH", 24},
  };
  for (const Case& c : cases) {
    test::use_memory_backend();
    console().set_cursor_shape(CursorShape::hidden);
    EXPECT_EQ(test::exit_code_of([&] { show_open_failure(c.path, c.lan); }), 1) << c.hint;
    // The red window over a cleared screen, its shadow in dark grey.
    EXPECT_EQ(console().cell(20, 5), (platform::Cell{0xC9, attr(15, 4)}));
    EXPECT_EQ(console().cell(61, 9), (platform::Cell{0xBC, attr(15, 4)}));
    EXPECT_EQ(console().cell(62, 6), (platform::Cell{0xDB, attr(8, 4)}));
    EXPECT_EQ(console().cell(1, 1), (platform::Cell{' ', attr(7, 0)}));
    // The last line feed scrolled the three rows: error, path, hint.
    EXPECT_EQ(text_at(6, 21, 40), "     FATAL ERROR! - Unable To Open      ");
    const int path_length = static_cast<int>(std::string(c.path).size());
    const int path_col = 21 + (39 / 2 - (path_length - 1) / 2);
    EXPECT_EQ(text_at(7, path_col, path_length), c.path) << c.hint;
    EXPECT_EQ(text_at(8, c.hint_col, static_cast<int>(std::string(c.hint).size())), c.hint);
    EXPECT_EQ(console().cell(c.hint_col, 8).attr, attr(14, 4)) << c.hint;
    EXPECT_EQ(console().cell(26, 6).attr, attr(15, 4));
    EXPECT_EQ(console().cursor_shape(), CursorShape::normal);
    EXPECT_EQ(console().screen_cursor_col(), 80);
    EXPECT_EQ(console().screen_cursor_row(), 24);
  }
}

TEST(RunScreens, ExaminingShowsTheLastNameUntilTheClosingScreens) {
  test::use_memory_backend();
  const platform::Cell row_25 = console().cell(1, 25);
  const ScreenSave save = show_opening_screens();
  EXPECT_EQ(console().cursor_shape(), CursorShape::hidden);
  EXPECT_EQ(console().cell(1, 1), (platform::Cell{0xDA, attr(0, 7)}));
  EXPECT_EQ(text_at(6, 37, 7), "Zamrite");
  EXPECT_EQ(text_at(8, 26, 29), "Standby... Creating Bulletins");
  EXPECT_EQ(console().cell(26, 8).attr, attr(14, 1));

  show_examining_window();
  EXPECT_EQ(text_at(11, 44, 14), "Examining User");
  show_examined_user("BARTHOLOMEW JEBEDIAH HORNSWOGG");
  show_examined_user("AL");
  // Only the last name shows, centred in the 30 columns of the window.
  EXPECT_EQ(text_at(13, 36, 30), std::string(14, ' ') + "AL" + std::string(14, ' '));
  EXPECT_EQ(console().cell(50, 13).attr, attr(15, 4));

  EXPECT_EQ(test::exit_code_of([&] { show_closing_screens(0, save); }), 0);
  // The saved screen is back: no examining window, no standby line.
  EXPECT_EQ(console().row_text(13).find("AL"), std::string::npos);
  EXPECT_EQ(console().cell(44, 11), (platform::Cell{0xCD, attr(15, 1)}));
  EXPECT_EQ(text_at(6, 37, 7), "Zamrite");
  EXPECT_EQ(text_at(8, 21, 29), "         0 New Users Added To");
  EXPECT_EQ(text_at(9, 21, 21), "         The Zamrites");
  EXPECT_EQ(console().cell(30, 8).attr, attr(14, 1));
  // The closing window, the product name after the centred words.
  EXPECT_EQ(console().cell(15, 15), (platform::Cell{0xC9, attr(15, 1)}));
  EXPECT_EQ(text_at(16, 27, 28), "Thank You For Using ZAM 2.00");
  EXPECT_EQ(console().cell(47, 16).attr, attr(15, 1));
  for (int row = 17; row <= 19; ++row) {
    EXPECT_NE(text_at(row, 16, 49), std::string(49, ' ')) << "courtesy line " << row;
  }
  EXPECT_EQ(console().cell(1, 25), row_25);
  EXPECT_EQ(console().cursor_shape(), CursorShape::normal);
  EXPECT_EQ(console().screen_cursor_col(), 80);
  EXPECT_EQ(console().screen_cursor_row(), 24);
  EXPECT_EQ(console().window(), (platform::Rect{1, 1, 80, 25}));
}

// Everything of the console that a frame or a later drawing can show.
struct Screen {
  std::array<platform::Cell, platform::screen_cols * platform::screen_rows> cells{};
  int col = 0;
  int row = 0;
  platform::Rect window;
  bool operator==(const Screen&) const = default;
};

Screen screen_now() {
  Screen s;
  for (int row = 1; row <= platform::screen_rows; ++row) {
    for (int col = 1; col <= platform::screen_cols; ++col) {
      s.cells[static_cast<std::size_t>((row - 1) * platform::screen_cols + col - 1)] =
          console().cell(col, row);
    }
  }
  s.col = console().screen_cursor_col();
  s.row = console().screen_cursor_row();
  s.window = console().window();
  return s;
}

// Names as callers choose them: plain ones of every length, ones that fill
// the window's 30 columns and so wrap and scroll it, and ones with the line
// feeds, carriage returns, backspaces and bells that move the cursor.
std::string random_name(std::mt19937& rng) {
  const auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string name;
  const int kind = below(10);
  const int length = kind < 6 ? below(30) : kind < 8 ? 28 + below(3) : 1 + below(30);
  for (int i = 0; i < length; ++i) {
    char c = static_cast<char>('A' + below(26));
    if (kind >= 8 && below(4) == 0) {
      const char controls[] = {'\n', '\r', '\b', '\a', '\x01', '\x1B'};
      c = controls[below(6)];
    } else if (below(8) == 0) {
      c = ' ';
    }
    name += c;
  }
  return name;
}

// Drawing only the names ExaminedNames keeps must give, after each drawing
// (when a frame may be flushed), the screen that drawing every name up to
// some examined one gives, never going back; at the end of each stretch
// exactly the screen of every name so far; and at the end the same screen
// and the same bells.
TEST(ExaminedNames, DrawingTheKeptNamesShowsWhatDrawingEveryNameShows) {
  std::mt19937 rng(14);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::vector<ExaminedNames::Name> names(1 + rng() % 300);
    std::vector<bool> stretch_ends(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      names[i] = random_name(rng);
      stretch_ends[i] = rng() % 23 == 0;
    }

    platform::MemoryBackend& every = test::use_memory_backend();
    show_opening_screens();
    show_examining_window();
    std::vector<Screen> eager{screen_now()};  // eager[i]: after the first i names
    for (const ExaminedNames::Name& name : names) {
      show_examined_user(name.view());
      eager.push_back(screen_now());
    }
    const int eager_bells = every.bells;

    platform::MemoryBackend& kept = test::use_memory_backend();
    show_opening_screens();
    show_examining_window();
    ExaminedNames lazy(examined_user_width());
    std::size_t matched = 0;  // the eager screen the last drawing showed
    int drawings = 0;
    const auto draw_kept = [&](std::size_t examined) {
      for (const ExaminedNames::Name& name : lazy.kept()) {
        show_examined_user(name.view());
        ++drawings;
        const Screen now = screen_now();
        while (matched <= examined && !(eager[matched] == now)) {
          ++matched;
        }
        ASSERT_LE(matched, examined) << "a drawing showed a screen no prefix of the names gives";
      }
      lazy.clear_kept();
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
      lazy.examine(names[i]);
      if (stretch_ends[i]) {
        lazy.close();
      }
      draw_kept(i + 1);
      if (stretch_ends[i]) {
        ASSERT_EQ(screen_now(), eager[i + 1]) << "at the end of a stretch, after name " << i;
        matched = i + 1;
      }
    }
    lazy.close();
    draw_kept(names.size());
    EXPECT_EQ(screen_now(), eager.back());
    EXPECT_EQ(kept.bells, eager_bells);
    EXPECT_LE(drawings, static_cast<int>(names.size()));
  }
}

}  // namespace
}  // namespace zam::bulletin
