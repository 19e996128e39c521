// The run's screens on the console in memory, as pictures.
#include "bulletin/run_screens.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cell_attr.h"
#include "exit_code.h"
#include "memory_console.h"
#include "platform/console/console.h"
#include "screen.h"

namespace zam::bulletin {
namespace {

using platform::console;
using platform::CursorShape;
using test::attr;
using test::Screen;

// Each case starts its own console in memory, lets show_open_failure draw and end the run, then
// reads the screen left behind. The lan flag decides whether the hint speaks of GTPATH or of LAN
// PATH. The texts are centred, so a change of wording moves the expected columns too and needs a
// new picture and new hint figures.
TEST(OpenFailure, NamesThePathWithTheHint) {
  struct Case {
    bool lan;
    const char* path;
    const char* picture;
    // Where the hint's text lies, for the colour check. The window is 40 columns wide inside, 21
    // to 60, and an odd spare column goes to the right: 31 characters leave 9, so 4 blanks come
    // first and the hint starts at 21 + 4 = 25; 33 characters leave 7, so 3 come first and it
    // starts at 24.
    int hint_col;
    int hint_length;
  };
  // clang-format off
  const Case cases[] = {
      // The last line feed scrolled the window's three rows: error, path, hint.
      {false, "C:\\GT\\USER.CTL", R"(




                   ╔════════════════════════════════════════╗
                   ║     FATAL ERROR! - Unable To Open      ║██
                   ║             C:\GT\USER.CTL             ║██
                   ║    Please Double Check Your GTPATH     ║██
                   ╚════════════════════════════════════════╝██
                         ██████████████████████████████████████















)", 25, 31},
      {true, "F:\\LAN\\_USER.CTL", R"(




                   ╔════════════════════════════════════════╗
                   ║     FATAL ERROR! - Unable To Open      ║██
                   ║            F:\LAN\_USER.CTL            ║██
                   ║   Please Double Check Your LAN PATH    ║██
                   ╚════════════════════════════════════════╝██
                         ██████████████████████████████████████















)", 24, 33},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    test::use_memory_backend();
    // Hidden beforehand, so that the normal shape found below can only come from the failure
    // screen itself.
    console().set_cursor_shape(CursorShape::hidden);
    // The call ends the run, so it goes through exit_code_of, which hands back the exit code and
    // lets the test go on to read the screen.
    EXPECT_EQ(test::exit_code_of([&] { show_open_failure(c.path, c.lan); }), 1);
    const Screen s = Screen::capture();
    // The line break that follows the opening bracket does not count as a row: the window's top
    // edge is on row 5, in the picture as in the attribute list.
    EXPECT_TRUE(s.shows(c.picture));
    // The red window over a screen cleared to black, its shadow in dark grey, the hint in yellow.
    EXPECT_TRUE(s.has_attrs({{1, 1, 1, attr(7, 0)},
                             {20, 5, 42, attr(15, 4)},
                             {26, 6, 1, attr(15, 4)},
                             {61, 9, 1, attr(15, 4)},
                             {62, 6, 2, attr(8, 4)},
                             {c.hint_col, 8, c.hint_length, attr(14, 4)}}));
    // The cursor is left visible at the end of row 24, just as the closing screens of a completed
    // run leave it.
    EXPECT_EQ(s.cursor, CursorShape::normal);
    EXPECT_EQ(s.cursor_col, 80);
    EXPECT_EQ(s.cursor_row, 24);
  }
}

// Follows one run in its real order: opening screens, examining window, names, closing screens.
// The steps share one console and build on each other's drawing, so they can't be reordered or
// checked alone.
TEST(RunScreens, ExaminingShowsTheLastNameUntilTheClosingScreens) {
  test::use_memory_backend();
  // Taken before anything is drawn. The frame covers rows 1 to 24 only, and the comparison at the
  // end shows that the run left this cell of row 25 as it was.
  const platform::Cell row_25 = console().cell(1, 25);
  // The save has to be kept until the closing screens, which use it to bring this screen back from
  // under the examining window.
  const ScreenSave save = show_opening_screens();
  Screen s = Screen::capture();
  EXPECT_TRUE(s.shows(R"(
┌──────────────────────────────────────────────────────────────────────────────┐
│                                                                              │
│                                                                              │
│                                                                              │
│                  ╔═══════════════════════════════════════╗                   │
│                  ║                Zamrite                ║██                 │
│                  ║                                       ║██                 │
│                  ║     Standby... Creating Bulletins     ║██                 │
│                  ║                                       ║██                 │
│                  ║                                       ║██                 │
│                  ╚═══════════════════════════════════════╝██                 │
│                       ██████████████████████████████████████                 │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
└──────────────────────────────────────────────────────────────────────────────┘

)"));
  // The entries give column, row, length and colour. The window is 39 columns wide inside, from
  // column 21, so the 7 letters of the name start at 21 + 16 = 37 and the 29 of the standby line
  // at 21 + 5 = 26.
  EXPECT_TRUE(
      s.has_attrs({{1, 1, 1, attr(0, 7)}, {37, 6, 7, attr(15, 1)}, {26, 8, 29, attr(14, 1)}}));
  EXPECT_EQ(s.cursor, CursorShape::hidden);

  show_examining_window();
  // Checked now because the long name below pushes the heading off. The window is 30 columns wide
  // inside, 36 to 65, so 14 characters get 8 blanks before them and start at column 44.
  EXPECT_EQ(Screen::capture().text(44, 11, 14), "Examining User");
  // Exactly 30 characters, the full width. The window's three rows are 11 to 13, with the heading
  // on 11 and the name on 13; the scroll moves each up by one, so the name ends on row 12 and row
  // 13 is free for the next.
  show_examined_user("BARTHOLOMEW JEBEDIAH HORNSWOGG");
  show_examined_user("AL");
  // A name as wide as the window took the cursor past its last row, which scrolled the heading
  // away, as on the PC; the last name shows alone on its row, centred.
  s = Screen::capture();
  EXPECT_TRUE(s.shows(R"(
┌──────────────────────────────────────────────────────────────────────────────┐
│                                                                              │
│                                                                              │
│                                                                              │
│                  ╔═══════════════════════════════════════╗                   │
│                  ║                Zamrite                ║██                 │
│                  ║                                       ║██                 │
│                  ║     Standby... Creating Bulletins     ║██                 │
│                  ║                                       ║██                 │
│                  ║              ╔══════════════════════════════╗             │
│                  ╚══════════════║                              ║██           │
│                       ██████████║BARTHOLOMEW JEBEDIAH HORNSWOGG║██           │
│                                 ║              AL              ║██           │
│                                 ╚══════════════════════════════╝██           │
│                                     ██████████████████████████████           │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
└──────────────────────────────────────────────────────────────────────────────┘

)"));
  // All 30 columns of the name's row, so the blanks around the two letters must have the window's
  // colour as well.
  EXPECT_TRUE(s.has_attrs({{36, 13, 30, attr(15, 4)}}));

  // Like the failure screen, the closing screens end the run themselves; here the exit code is 0.
  EXPECT_EQ(test::exit_code_of([&] { show_closing_screens(0, save, 0); }), 0);
  // The saved screen is back: no examining window, no standby line.  The summary in yellow where
  // the standby line stood, and the closing window with the product name after the centred
  // words, in white.
  s = Screen::capture();
  EXPECT_TRUE(s.shows(R"(
┌──────────────────────────────────────────────────────────────────────────────┐
│                                                                              │
│                                                                              │
│                                                                              │
│                  ╔═══════════════════════════════════════╗                   │
│                  ║                Zamrite                ║██                 │
│                  ║                                       ║██                 │
│                  ║         0 New Users Added To          ║██                 │
│                  ║         The Zamrites                  ║██                 │
│                  ║                                       ║██                 │
│                  ╚═══════════════════════════════════════╝██                 │
│                       ██████████████████████████████████████                 │
│                                                                              │
│                                                                              │
│             ╔═════════════════════════════════════════════════╗              │
│             ║           Thank You For Using ZAM 2.00          ║██            │
│             ║        Your New User Bulletins Are Ready        ║██            │
│             ║          For The Callers Of Your Board          ║██            │
│             ║           See You After The Next Run!           ║██            │
│             ╚═════════════════════════════════════════════════╝██            │
│                    ██████████████████████████████████████████████            │
│                                                                              │
│                                                                              │
└──────────────────────────────────────────────────────────────────────────────┘

)"));
  // The yellow runs start at the window's first inner column and so include the 9 blanks before
  // the words: 9 + 20 = 29 on row 8 and 9 + 12 = 21 on row 9. Column 44 of row 11 is where the
  // examining heading began; white on blue there shows that the border is back in its own colour.
  EXPECT_TRUE(s.has_attrs({{21, 8, 29, attr(14, 1)},
                           {21, 9, 21, attr(14, 1)},
                           {44, 11, 1, attr(15, 1)},
                           {15, 15, 1, attr(15, 1)},
                           {27, 16, 28, attr(15, 1)},
                           {16, 17, 49, attr(15, 1)}}));
  EXPECT_EQ(s.cell(1, 25), row_25);
  EXPECT_EQ(s.cursor, CursorShape::normal);
  EXPECT_EQ(s.cursor_col, 80);
  EXPECT_EQ(s.cursor_row, 24);
  // The window must again be the whole screen, or later output would be placed and scrolled inside
  // the last box drawn.
  EXPECT_EQ(console().window(), (platform::Rect{1, 1, 80, 25}));
}

// Everything of the console that a frame or a later drawing can show.
struct ConsoleState {
  Screen screen;
  // Kept beside the screen because two equal pictures with different windows would wrap and scroll
  // the next name differently.
  platform::Rect window;
  bool operator==(const ConsoleState&) const = default;
};

// Reads whichever backend is in use at the moment, so a result belongs to the run that last called
// use_memory_backend.
ConsoleState screen_now() {
  return {Screen::capture(), console().window()};
}

// Names as callers choose them: plain ones of every length, ones that fill
// the window's 30 columns and so wrap and scroll it, and ones with the line
// feeds, carriage returns, backspaces and bells that move the cursor.
std::string random_name(std::mt19937& rng) {
  // Gives 0 to n - 1, and n must not be 0. The standard fixes the numbers mt19937 produces, and a
  // plain remainder keeps them the same with each library, which the standard distributions do not
  // promise.
  const auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string name;
  const int kind = below(10);
  // Six kinds in ten have 0 to 29 characters, two have 28 to 30 and so crowd the window's edge,
  // and the last two have 1 to 30 with control characters mixed in.
  const int length = kind < 6 ? below(30) : kind < 8 ? 28 + below(3) : 1 + below(30);
  for (int i = 0; i < length; ++i) {
    char c = static_cast<char>('A' + below(26));
    // Only kinds 8 and 9 reach the second draw, where one character in four becomes a control
    // character. Otherwise one in eight becomes a blank.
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
  // A fixed seed, so a failing trial comes out the same on the next run and can be found by the
  // number in its trace.
  std::mt19937 rng(14);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // Between 1 and 300 names, so there is at least one to examine.
    std::vector<ExaminedNames::Name> names(1 + rng() % 300);
    std::vector<bool> stretch_ends(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      names[i] = random_name(rng);
      // About one name in 23 ends a stretch, which makes stretches of very uneven length, some of
      // a single name.
      stretch_ends[i] = rng() % 23 == 0;
    }

    platform::MemoryBackend& every = test::use_memory_backend();
    show_opening_screens();
    show_examining_window();
    // Starts with the window before any name, so it holds one screen more than there are names and
    // eager[names.size()] is valid.
    std::vector<ConsoleState> eager{screen_now()};  // eager[i]: after the first i names
    for (const ExaminedNames::Name& name : names) {
      show_examined_user(name.view());
      eager.push_back(screen_now());
    }
    // Copied out before the second run below takes over the console.
    const int eager_bells = every.bells;

    platform::MemoryBackend& kept = test::use_memory_backend();
    show_opening_screens();
    show_examining_window();
    // Decides only which names to keep; the drawing stays with show_examined_user, the same
    // function the first run used, so any difference comes from the choice of names.
    ExaminedNames lazy(examined_user_width());
    std::size_t matched = 0;  // the eager screen the last drawing showed
    int drawings = 0;
    // Draws what is kept and looks each resulting screen up among the first run's. The search only
    // moves forward, so a screen older than the one last matched is not accepted. With 5 names
    // examined, eager[0] to eager[5] may match; reaching 6 means that none did. The lambda must
    // return void, as ASSERT_LE leaves it by a plain return.
    const auto draw_kept = [&](std::size_t examined) {
      for (const ExaminedNames::Name& name : lazy.kept()) {
        show_examined_user(name.view());
        ++drawings;
        const ConsoleState now = screen_now();
        // The bound is tested first, which keeps the index inside eager. Among equal screens the
        // earliest is taken, so that no later match is ruled out too soon.
        while (matched <= examined && !(eager[matched] == now)) {
          ++matched;
        }
        ASSERT_LE(matched, examined) << "a drawing showed a screen no prefix of the names gives";
      }
      // Without this the next call would draw the same names again and put older screens back.
      lazy.clear_kept();
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
      lazy.examine(names[i]);
      // Closing comes before drawing, so that names still held back at the end of a stretch are
      // among those drawn now.
      if (stretch_ends[i]) {
        lazy.close();
      }
      draw_kept(i + 1);
      if (stretch_ends[i]) {
        ASSERT_EQ(screen_now(), eager[i + 1]) << "at the end of a stretch, after name " << i;
        // The search may have stopped at an earlier screen that looks the same. Moving it up to
        // this name keeps later drawings from matching anything before the stretch's end.
        matched = i + 1;
      }
    }
    // Brings out what the last, possibly unfinished stretch still holds. If the last name ended a
    // stretch, this is a second close in a row, and the result must still be the same.
    lazy.close();
    draw_kept(names.size());
    EXPECT_EQ(screen_now(), eager.back());
    // Bells leave no mark on the screen, so they are compared by count: a name that is not drawn
    // may hold a bell, and that bell must still sound.
    EXPECT_EQ(kept.bells, eager_bells);
    EXPECT_LE(drawings, static_cast<int>(names.size()));
  }
}

}  // namespace
}  // namespace zam::bulletin
