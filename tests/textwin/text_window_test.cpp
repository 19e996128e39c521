/*
 * Checks the text windows by what they leave on an in-memory console. Creating a window builds an
 * image of it and saves the screen beneath, showing puts the image on the screen, and hiding puts
 * the saved cells back. Writing and clearing change the image, and the screen too once the window
 * is shown. Most tests therefore paint a known screen, capture it, run some of these calls in
 * order and compare cells or whole captures. Others check how colours and shadow are settled at
 * creation and that failed or destroyed windows do nothing.
 */
#include "textwin/text_window.h"

#include <gtest/gtest.h>

#include <string>

#include "cell_attr.h"
#include "memory_console.h"
#include "platform/console/console.h"
#include "screen.h"
#include "screen_pattern.h"

namespace zam::textwin {
namespace {

using platform::Cell;
using test::Screen;
using testing::describe;
using testing::paint_dots;
using testing::paint_pattern;
using testing::pattern_cell;

// Gives each test its own memory console. Tests that loop over cases install a new one per case as
// well, so neither cells nor a video mode carry over from one case to the next.
class TextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::use_memory_backend();
  }
  // Asks for the console at each call instead of keeping a reference, because the loops below
  // replace the backend in the middle of a test.
  platform::Console& con() {
    return platform::console();
  }
};

// One window and the whole screen expected after showing it, as two maps of 25 rows by 80 columns:
// characters in one, colours in the other. The raw strings open with a line break, so screen row 1
// is the second line of the literal.
struct ShadowCase {
  const char* name;
  // Corners are inclusive, count from 1 and leave out the shadow, which adds two columns on the
  // right and one row below.
  int x1, y1, x2, y2, background, text;
  // Drawn with Unicode line characters, while the cells hold code page 437 bytes, such as 0xC9 for
  // the top left corner. Shadow cells look like plain dots here because the shadow keeps the
  // character it covers; only the colour map tells them apart.
  std::string picture;
  // w: the window's colours, s: the dim shadow, .: the old screen's cyan on black
  std::string attrs;
};

// The editor's three shadowed windows, once shown, over a screen of dots: the frame in the
// window's colours, the shadow cells keeping the dots they covered in light grey on black, and
// the rest of the screen as it was.
TEST_F(TextWindowTest, ShadowExamples) {
  // Pictures do not align as columns.
  // clang-format off
  const ShadowCase cases[] = {
      {"main window (10,2)-(72,24)", 10, 2, 72, 24, 4, 0, R"(
................................................................................
.........╔═════════════════════════════════════════════════════════════╗........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........║                                                             ║........
.........╚═════════════════════════════════════════════════════════════╝........
................................................................................
)", R"(
................................................................................
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss......
.................sssssssssssssssssssssssssssssssssssssssssssssssssssssssss......
)"},
      {"picker (20,12)-(60,16)", 20, 12, 60, 16, 1, 15, R"(
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
...................╔═══════════════════════════════════════╗....................
...................║                                       ║....................
...................║                                       ║....................
...................║                                       ║....................
...................╚═══════════════════════════════════════╝....................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
)", R"(
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
...................wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww....................
...................wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss..................
...................wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss..................
...................wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss..................
...................wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwss..................
.......................sssssssssssssssssssssssssssssssssssssss..................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
)"},
      {"error box (32,21)-(46,23)", 32, 21, 46, 23, 4, 15, R"(
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
...............................╔═════════════╗..................................
...............................║             ║..................................
...............................╚═════════════╝..................................
................................................................................
................................................................................
)", R"(
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
...............................wwwwwwwwwwwwwww..................................
...............................wwwwwwwwwwwwwwwss................................
...............................wwwwwwwwwwwwwwwss................................
................................ssssssssssssssss................................
................................................................................
)"},
  };
  // clang-format on
  for (const ShadowCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::use_memory_backend();
    paint_dots();
    // Taken before creation, this capture serves twice: creating must not change the screen, and
    // hiding must bring exactly this back.
    const Screen before = Screen::capture();
    TextWindow window;
    // The last two arguments ask for frame 2, the double line, and for a shadow. The result is 0
    // on success and 1 on failure, and the case stops here on failure since the rest needs a
    // window.
    ASSERT_EQ(window_create(window, c.x1, c.y1, c.x2, c.y2, c.background, c.text, 2, 1), 0);
    EXPECT_EQ(window.left, c.x1);
    EXPECT_EQ(window.top, c.y1);
    // The edges kept in the window take in the shadow, so they bound all the cells that showing
    // and hiding touch. For the main window, right is 72 + 2 = 74 and bottom is 24 + 1 = 25.
    EXPECT_EQ(window.right, c.x2 + 2);
    EXPECT_EQ(window.bottom, c.y2 + 1);
    EXPECT_EQ(window.shadow, 1);
    EXPECT_EQ(window.shown, 0);
    // Not shown yet: the screen is untouched.
    EXPECT_EQ(test::first_difference(Screen::capture(), before), "");

    window_show(window);
    EXPECT_EQ(window.shown, 1);
    const Screen shown = Screen::capture();
    // The shadow starts further in on a large window. On the main window the right part begins at
    // row 5, three below the top; on the error box it begins at row 22, one below the top, and the
    // bottom part at column 33, one in from the left.
    EXPECT_TRUE(shown.shows(c.picture));
    // The helper takes the text colour first, the reverse of window_create. Black text on
    // background 4 gives 0 + 16 * 4 = 0x40 for the main window, and 15 on 4 gives 0x4F for the
    // error box.
    const test::AttrLetter in_window{'w', test::attr(c.text, c.background)};
    const test::AttrLetter dim{'s', test::attr(7, 0)};
    EXPECT_TRUE(shown.attrs_show({in_window, dim}, c.attrs));
    window_hide(window);
    EXPECT_EQ(window.shown, 0);
    // Covers the shadow cells too: their colours were changed on the screen, so they have to come
    // back from the saved cells like those under the box.
    EXPECT_EQ(test::first_difference(Screen::capture(), before), "");
    window_destroy(window);
  }
}

// A shadow needs x2 + 2 to be at most 80 and y2 + 1 at most 25. If either part does not fit, the
// whole shadow is dropped and creation still succeeds, instead of drawing the half that fits.
TEST_F(TextWindowTest, ShadowDroppedWithoutRoom) {
  struct Case {
    int x2, y2;
    int shadow, right, bottom;
  };
  // With x2 = 78 the shadow ends exactly at column 80. With x2 = 79 it would need column 81, so it
  // goes, although row 25 would have been free for the bottom part.
  const Case cases[] = {
      // Room for both shadow columns and the shadow row.
      {78, 24, 1, 80, 25},
      // x2 at the screen width minus 1, or y2 on the last row: no shadow.
      {79, 24, 0, 79, 24},
      {40, 25, 0, 40, 25},
      {80, 25, 0, 80, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x2 " << c.x2 << " y2 " << c.y2);
    test::use_memory_backend();
    paint_pattern();
    TextWindow window;
    ASSERT_EQ(window_create(window, 10, 5, c.x2, c.y2, 1, 15, 2, 1), 0);
    // The field tells what the window got, not what was asked for: each case asks for a shadow,
    // and three of the four end with 0 here.
    EXPECT_EQ(window.shadow, c.shadow);
    EXPECT_EQ(window.right, c.right);
    EXPECT_EQ(window.bottom, c.bottom);
    window_show(window);
    // The row below is looked at only where it exists. With y2 = 25 it would be row 26, outside
    // the screen, so those cases rely on the column check or on the fields alone.
    if (c.shadow == 0 && c.y2 < 25) {
      // The row below the window is as it was.
      EXPECT_EQ(con().cell(c.x2, c.y2 + 1), pattern_cell(c.x2, c.y2 + 1));
    }
    if (c.shadow == 0 && c.x2 < 80) {
      EXPECT_EQ(con().cell(c.x2 + 1, c.y2), pattern_cell(c.x2 + 1, c.y2));
    }
  }
}

// A window whose creation failed holds nothing, and every operation on it
// leaves the screen alone.
TEST_F(TextWindowTest, RectangleOffTheScreenFailsAndStaysHarmless) {
  // Each case breaks a single rule and is valid otherwise, so a failure points at the one check
  // concerned. The limits are columns 1 to 80 and rows 1 to 25, with x1 not beyond x2 and y1 not
  // beyond y2.
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      // Each edge off the screen.
      {0, 5, 20, 10},
      {5, 0, 20, 10},
      {5, 5, 81, 10},
      {5, 5, 20, 26},
      // Corners crossed.
      {20, 5, 10, 10},
      {5, 10, 20, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    test::use_memory_backend();
    paint_pattern();
    const Screen before = Screen::capture();
    TextWindow window;
    EXPECT_EQ(window_create(window, c.x1, c.y1, c.x2, c.y2, 1, 15, 2, 1), 1);
    // Both buffers have to be empty after a failure, since nothing was drawn or saved that a later
    // call could put on the screen.
    EXPECT_FALSE(window.image);
    EXPECT_FALSE(window.save);
    // Callers may go on without looking at the result of creation, so the calls of a window's
    // whole life are made here on the failed one, and the screen is compared once after the last
    // of them.
    window_show(window);
    window_write(window, 1, 1, 1, 15, "text");
    window_printf(window, place_bar, 1, 1, 15, "%s", "text");
    window_clear(window);
    window_hide(window);
    window_destroy(window);
    EXPECT_EQ(test::first_difference(Screen::capture(), before), "");
  }
}

// The limits are inclusive: 80 and 25 are accepted when no shadow is asked for. Checking the last
// cell shows that the frame reaches the bottom right corner, 0xBC in the double set.
TEST_F(TextWindowTest, FullScreenWindowFits) {
  TextWindow window;
  EXPECT_EQ(window_create(window, 1, 1, 80, 25, 1, 15, 2, 0), 0);
  window_show(window);
  EXPECT_EQ(con().cell(80, 25), (Cell{0xBC, 0x1F}));
}

// In video mode 7 the window's colours are mapped at creation; dark text on
// black becomes bright white.
TEST_F(TextWindowTest, MonochromeMappingAtCreation) {
  struct Case {
    int background, text;
    std::uint8_t attr;
  };
  // The result has only two backgrounds, 0 and 7. Background 5 with text 3 becomes 7 with 0,
  // giving 0x70. Text 132 is 128 + 4, blinking red; it turns into 15, and the blink bit is gone
  // from the resulting 0x0F.
  const Case cases[] = {
      {4, 0, 0x0F},   // red background is black, so black text turns white
      {7, 1, 0x70},   // black on light grey
      {4, 14, 0x0F},  // bright text is white on either background
      {7, 14, 0x7F},
      // Backgrounds above 4 are light grey.
      {5, 3, 0x70},
      {1, 15, 0x0F},
      // Blinking red counts as bright.
      {1, 132, 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "background " << c.background << " text " << c.text);
    test::use_memory_backend();
    // The mode has to be set before the window is created, because the colours are mapped at that
    // moment and stored in the image.
    con().set_video_mode(platform::video_mode_mono);
    TextWindow window;
    ASSERT_EQ(window_create(window, 10, 5, 30, 10, c.background, c.text, 2, 0), 0);
    EXPECT_EQ(window.adapter, 1);
    window_show(window);
    EXPECT_EQ(con().cell(10, 5), (Cell{0xC9, c.attr}));
    // An interior cell is checked besides the corner, as frame and inside must share the mapped
    // colours.
    EXPECT_EQ(con().cell(15, 7), (Cell{' ', c.attr}));
  }
}

// The adapter value follows from the video mode at creation: 1 for modes 0, 2 and 7, 2 for modes
// 1, 3 and 64, and 0 for mode 4. Only adapter 1 changes the colours, which is why black on red
// stays 0x40 under the other two.
TEST_F(TextWindowTest, AdapterByVideoMode) {
  struct Case {
    int mode;
    int adapter;
    std::uint8_t attr;  // of a red window with black text
  };
  const Case cases[] = {
      {0, 1, 0x0F},
      {2, 1, 0x0F},
      {7, 1, 0x0F},
      {1, 2, 0x40},
      {3, 2, 0x40},
      {64, 2, 0x40},
      // Any other mode: colours as given, and not monochrome.
      {4, 0, 0x40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
    test::use_memory_backend();
    con().set_video_mode(c.mode);
    TextWindow window;
    ASSERT_EQ(window_create(window, 10, 5, 30, 10, 4, 0, 2, 0), 0);
    EXPECT_EQ(window.adapter, c.adapter);
    window_show(window);
    EXPECT_EQ(con().cell(10, 5).attr, c.attr);
  }
}

// Later mapping differs from creation's: dark text on black becomes dark grey.
TEST_F(TextWindowTest, MonoColours) {
  struct Case {
    int adapter;
    std::int16_t background, text;
    std::int16_t want_background, want_text;
  };
  // Text 3 on background 4 gives 8 on 0 here, where creation would give 15. On a grey background
  // dark text becomes 0 in both. Text 142 is 128 + 14 and becomes plain 15, so blinking is lost
  // here as well.
  const Case cases[] = {
      {1, 0, 3, 0, 8},
      {1, 4, 3, 0, 8},
      {1, 7, 3, 7, 0},
      {1, 5, 12, 7, 15},
      {1, 1, 142, 0, 15},
      // Colour windows, and windows of other modes, keep their colours.
      {2, 4, 3, 4, 3},
      {0, 1, 142, 1, 142},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "adapter " << c.adapter << " background " << c.background
                                      << " text " << c.text);
    TextWindow window;
    // Setting the adapter by hand is enough: the mapping reads it from the window and needs
    // neither an image nor a video mode, so no window is created in this test.
    window.adapter = static_cast<std::int16_t>(c.adapter);
    // The function writes its results back into these two arguments, so it gets copies and the
    // case table stays as it is.
    std::int16_t background = c.background;
    std::int16_t text = c.text;
    mono_colours(window, background, text);
    EXPECT_EQ(background, c.want_background);
    EXPECT_EQ(text, c.want_text);
  }
}

// The image keeps the screen cells of the moment of creation; the save buffer
// is refreshed at the first show.
TEST_F(TextWindowTest, ShowPutsCreationCellsAndSavesTheScreenOfTheFirstShow) {
  paint_pattern();
  TextWindow window;
  ASSERT_EQ(window_create(window, 20, 12, 60, 16, 1, 15, 2, 1), 0);
  // The whole screen is changed between creation and show, so that each cell checked below reveals
  // which of the two moments it came from: pattern for creation, Z for the first show.
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      con().set_cell(col, row, {'Z', 0x4E});
    }
  }
  const Screen before_show = Screen::capture();
  window_show(window);
  // Left as copied at creation, and shadow characters from creation.
  EXPECT_EQ(con().cell(21, 17), pattern_cell(21, 17));
  // Column 61 belongs to the window's area, but the shadow starts only at row 13. This cell is
  // thus a gap beside the box, and showing fills it from the image like the rest of the area.
  EXPECT_EQ(con().cell(61, 12), pattern_cell(61, 12));
  // The shadow is made at creation too: the character is the one that stood there then, with its
  // attribute replaced by 0x07. It does not follow later changes of the screen.
  EXPECT_EQ(con().cell(61, 13), (Cell{pattern_cell(61, 13).ch, 0x07}));
  // Column 19 lies just left of the window and still holds the later screen, so showing writes
  // nothing outside the area.
  EXPECT_EQ(con().cell(19, 12), (Cell{'Z', 0x4E}));
  window_hide(window);
  // Hiding brings back the Z screen and not the pattern, which proves that the cells were saved
  // anew at the first show.
  EXPECT_EQ(test::first_difference(Screen::capture(), before_show), "");
}

// A second show draws again but must not save again. By then the screen holds the window itself,
// and saving that would make the later hide put the window back instead of the screen beneath it.
TEST_F(TextWindowTest, ShowWhenShownKeepsTheFirstSave) {
  paint_pattern();
  const Screen before = Screen::capture();
  TextWindow window;
  ASSERT_EQ(window_create(window, 20, 12, 60, 16, 1, 15, 2, 1), 0);
  window_show(window);
  // Spoils a cell inside the shown window, so that the second show has something to repair.
  con().set_cell(30, 14, {'Z', 0x4E});
  window_show(window);
  EXPECT_EQ(con().cell(30, 14), (Cell{' ', 0x1F}));
  window_hide(window);
  EXPECT_EQ(test::first_difference(Screen::capture(), before), "");
}

// Creation already fills the save buffer, so hiding has cells to put back even before the first
// show. It does not ask whether the window is shown.
TEST_F(TextWindowTest, HideWhenNotShownPutsTheSavedCellsBack) {
  paint_pattern();
  const Screen before = Screen::capture();
  TextWindow window;
  ASSERT_EQ(window_create(window, 20, 12, 60, 16, 1, 15, 2, 1), 0);
  con().set_cell(30, 14, {'Z', 0x4E});
  // This is the outermost shadow cell, column 60 + 2 and row 16 + 1, so the check covers the far
  // corner of the saved area as well as the inside.
  con().set_cell(62, 17, {'Z', 0x4E});
  window_hide(window);
  EXPECT_EQ(window.shown, 0);
  EXPECT_EQ(test::first_difference(Screen::capture(), before), "");
  // Hiding twice does the same again.
  window_show(window);
  window_hide(window);
  // The saved cells outlive a hide, so the second one writes the same cells again and the screen
  // stays equal to the first capture.
  window_hide(window);
  EXPECT_EQ(test::first_difference(Screen::capture(), before), "");
}

// Unlike hide, destroy writes to the screen only if the window is shown. The Z drawn after
// creation must survive; putting back the cells saved at creation would wipe it out.
TEST_F(TextWindowTest, DestroyNeverShownLeavesTheScreen) {
  paint_pattern();
  TextWindow window;
  ASSERT_EQ(window_create(window, 20, 12, 60, 16, 1, 15, 2, 1), 0);
  con().set_cell(30, 14, {'Z', 0x4E});
  // Captured after the Z is drawn, so the comparison expects that cell to stay.
  const Screen before = Screen::capture();
  window_destroy(window);
  EXPECT_EQ(test::first_difference(Screen::capture(), before), "");
  EXPECT_FALSE(window.image);
  EXPECT_FALSE(window.save);
}

TEST_F(TextWindowTest, DestroyHidesAShownWindowFirst) {
  paint_pattern();
  const Screen before = Screen::capture();
  TextWindow window;
  ASSERT_EQ(window_create(window, 20, 12, 60, 16, 1, 15, 2, 1), 0);
  window_show(window);
  window_destroy(window);
  // The hide within destroy also resets this flag, and with the buffers released the later show
  // has nothing to draw.
  EXPECT_EQ(window.shown, 0);
  EXPECT_FALSE(window.image);
  EXPECT_EQ(test::first_difference(Screen::capture(), before), "");
  // A destroyed window does nothing, and can be created again.
  window_show(window);
  EXPECT_EQ(test::first_difference(Screen::capture(), before), "");
  // The same object is used again at another place and in other colours, so nothing of the earlier
  // window may remain in it: the corner must be 0x4F, not 0x1F.
  ASSERT_EQ(window_create(window, 32, 21, 46, 23, 4, 15, 2, 1), 0);
  window_show(window);
  EXPECT_EQ(con().cell(32, 21), (Cell{0xC9, 0x4F}));
}

// The editor's windows shown one over another and hidden in reverse order
// give back the screen exactly, at every step.
TEST_F(TextWindowTest, StackedWindowsHiddenInReverseOrderRestoreExactly) {
  paint_pattern();
  const Screen original = Screen::capture();
  TextWindow main_window;
  TextWindow prompt;
  TextWindow picker;
  TextWindow error_box;
  ASSERT_EQ(window_create(main_window, 10, 2, 72, 24, 4, 0, 2, 1), 0);
  // The prompt is created before the main window is on the screen. That does no harm: it has no
  // shadow or gaps that would carry older cells, and its saved cells are refreshed when it is
  // shown.
  ASSERT_EQ(window_create(prompt, 16, 17, 68, 22, 1, 15, 2, 0), 0);
  window_show(main_window);
  const Screen with_main = Screen::capture();
  window_show(prompt);
  const Screen with_prompt = Screen::capture();
  // The picker has a shadow, whose characters are copied at creation, so it is created only once
  // the windows below are shown. Its shadow row, 17, falls on the top line of the prompt.
  ASSERT_EQ(window_create(picker, 20, 12, 60, 16, 1, 15, 2, 1), 0);
  window_show(picker);
  const Screen with_picker = Screen::capture();
  ASSERT_EQ(window_create(error_box, 32, 21, 46, 23, 4, 15, 2, 1), 0);
  window_show(error_box);
  // Makes sure that the error box changed the screen at all; otherwise the comparison after hiding
  // it would pass without proving anything.
  EXPECT_NE(Screen::capture(), with_picker);

  window_hide(error_box);
  EXPECT_EQ(test::first_difference(Screen::capture(), with_picker), "");
  window_hide(picker);
  EXPECT_EQ(test::first_difference(Screen::capture(), with_prompt), "");
  window_hide(prompt);
  EXPECT_EQ(test::first_difference(Screen::capture(), with_main), "");
  window_hide(main_window);
  EXPECT_EQ(test::first_difference(Screen::capture(), original), "");
}

// Clearing blanks characters only: attributes of earlier text stay.
TEST_F(TextWindowTest, ClearKeepsAttributes) {
  paint_pattern();
  TextWindow window;
  ASSERT_EQ(window_create(window, 10, 5, 50, 12, 1, 15, 2, 1), 0);
  window_show(window);
  // Text position 1, 2 lands at screen column 10 + 1 + 1 = 12 and row 5 + 2 = 7, so the six
  // letters fill columns 12 to 17. The colours are background 1 and text 14, or 0x1E.
  window_write(window, 1, 2, 1, 14, "Yellow");
  window_clear(window);
  for (int col = 11; col <= 49; ++col) {
    const std::uint8_t attr = col >= 12 && col <= 17 ? 0x1E : 0x1F;
    ASSERT_EQ(con().cell(col, 7), (Cell{' ', attr})) << col;
  }
  // Frame and shadow untouched.
  EXPECT_EQ(con().cell(10, 7), (Cell{0xBA, 0x1F}));
  EXPECT_EQ(con().cell(50, 7), (Cell{0xBA, 0x1F}));
  EXPECT_EQ(con().cell(51, 7), (Cell{pattern_cell(51, 7).ch, 0x07}));
  EXPECT_EQ(con().cell(30, 5), (Cell{0xCD, 0x1F}));
  // A later text in other colours replaces them cell by cell.
  window_write(window, 1, 2, 1, 15, "ab");
  EXPECT_EQ(con().cell(12, 7), (Cell{'a', 0x1F}));
  EXPECT_EQ(con().cell(13, 7), (Cell{'b', 0x1F}));
  // Only the two cells written take the new colours. The third cell still has the 0x1E of the
  // cleared word, since a write replaces attributes just under its own letters.
  EXPECT_EQ(con().cell(14, 7), (Cell{' ', 0x1E}));
}

// Without a frame the outer ring belongs to the text area, so clearing blanks the full rectangle
// from (10,5) to (30,8). With a frame the ring is left out, or the border would vanish.
TEST_F(TextWindowTest, ClearWithoutFrameBlanksTheRing) {
  paint_pattern();
  TextWindow window;
  ASSERT_EQ(window_create(window, 10, 5, 30, 8, 1, 15, -1, 1), 0);
  EXPECT_EQ(window.frame, -1);
  // Written before the window is shown, so the text goes into the image and appears with the first
  // show. Row 0 is the window's top row, screen row 5, and the text starts at column 11.
  window_write(window, place_bar, 0, 1, 14, "top ring text");
  window_write(window, place_bar, 3, 1, 14, "bottom ring text");
  window_show(window);
  EXPECT_EQ(con().cell(11, 5).ch, 't');
  window_clear(window);
  for (int row = 5; row <= 8; ++row) {
    for (int col = 10; col <= 30; ++col) {
      ASSERT_EQ(con().cell(col, row).ch, ' ') << col << "," << row;
    }
  }
  EXPECT_EQ(con().cell(11, 5).attr, 0x1E);
  // The shadow lies outside the rectangle that is cleared, so its character must still be the one
  // copied from the screen.
  EXPECT_EQ(con().cell(31, 8), (Cell{pattern_cell(31, 8).ch, 0x07}));
}

// While a window is hidden, writing and clearing work on the image alone. The later show proves
// that both took effect there: the letters are gone, but their attribute 0x1E remains.
TEST_F(TextWindowTest, ClearOfAHiddenWindowChangesOnlyTheImage) {
  paint_pattern();
  const Screen before = Screen::capture();
  TextWindow window;
  ASSERT_EQ(window_create(window, 10, 5, 50, 12, 1, 15, 2, 0), 0);
  window_write(window, 1, 2, 1, 14, "Yellow");
  window_clear(window);
  EXPECT_EQ(test::first_difference(Screen::capture(), before), "");
  window_show(window);
  EXPECT_EQ(con().cell(12, 7), (Cell{' ', 0x1E}));
}

// Showing, hiding and clearing change the screen and nothing else.
TEST_F(TextWindowTest, OperationsKeepConsoleState) {
  // The output window, colours and cursor get values unlike those of the text window, so any
  // change that is not undone shows up below. Text 13 on background 2 makes the attribute 13 + 16
  // * 2 = 0x2D.
  con().set_window(3, 3, 30, 10);
  con().set_background(2);
  con().set_text_colour(13);
  con().go_to(4, 2);
  TextWindow window;
  ASSERT_EQ(window_create(window, 10, 5, 50, 12, 1, 15, 2, 1), 0);
  window_show(window);
  window_write(window, place_centre, 1, 1, 15, "Title");
  window_clear(window);
  window_hide(window);
  window_destroy(window);
  EXPECT_EQ(con().window(), (platform::Rect{3, 3, 30, 10}));
  EXPECT_EQ(con().attribute(), 0x2D);
  // The cursor counts within the output window, so 4 and 2 are the values passed to go_to and not
  // screen columns and rows.
  EXPECT_EQ(con().cursor_x(), 4);
  EXPECT_EQ(con().cursor_y(), 2);
}

}  // namespace
}  // namespace zam::textwin
