#include "textwin/popup.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "memory_console.h"
#include "platform/console/console.h"
#include "screen_pattern.h"

namespace zam::textwin {
namespace {

using platform::Cell;
using platform::Rect;
using testing::describe;
using testing::paint_pattern;
using testing::pattern_cell;

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::use_memory_backend();
  }
  platform::Console& con() {
    return platform::console();
  }
};

std::uint8_t frame_char(int frame, int col, int row, int x1, int y1, int x2, int y2) {
  // top-left, horizontal, top-right, vertical, bottom-left, bottom-right
  const char* single = "\xDA\xC4\xBF\xB3\xC0\xD9";
  const char* dbl = "\xC9\xCD\xBB\xBA\xC8\xBC";
  const char* set = frame == 1 ? single : frame == 2 ? dbl : "      ";
  int index = 0;
  if (row == y1) {
    index = col == x1 ? 0 : col == x2 ? 2 : 1;
  } else if (row == y2) {
    index = col == x1 ? 4 : col == x2 ? 5 : 1;
  } else {
    if (col != x1 && col != x2) {
      return ' ';
    }
    index = 3;
  }
  return static_cast<std::uint8_t>(set[index]);
}

struct ShadowCase {
  const char* name;
  int x1, y1, x2, y2, background, text, frame, shadow;
  int right_from_row;   // right shadow: columns x2+1, x2+2, this row to y2+1
  int bottom_from_col;  // bottom shadow: row y2+1, this column to x2+2
};

// Every cell around the box: the frame in the box's colours, 0xDB in the
// shadow colour on the box's background exactly where the shadow goes, and the
// old screen everywhere else.
TEST_F(PopupTest, ShadowGeometryCellByCell) {
  const ShadowCase cases[] = {
  // The examples: rows and columns as they are given for these rectangles.
      { "notice (10,5)-(70,13)", 10,  5, 70, 13,  4, 15, 2, 0,  6, 18},
      {       "(35,10)-(66,14)", 35, 10, 66, 14,  1, 15, 1, 8, 11, 39},
 // x2 - x1 = 40: the bottom shadow starts 5 columns right of x1, not 6.
      {"41 wide (20,5)-(60,10)", 20,  5, 60, 10,  1, 15, 2, 8,  6, 25},
 // Small boxes: the right part still starts one row down, the bottom part two columns in.
      {     "small (5,3)-(9,5)",  5,  3,  9,  5,  2, 14, 1, 0,  4,  7},
 // Background 15 shows light grey, and the shadow sits on it.
      {  "grey (40,18)-(60,22)", 40, 18, 60, 22, 15,  0, 2, 8, 19, 42},
  };
  for (const ShadowCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::use_memory_backend();
    paint_pattern();
    popup_window(c.x1, c.y1, c.x2, c.y2, c.background, c.text, c.frame, c.shadow);
    const auto box_attr = static_cast<std::uint8_t>(c.text + 16 * (c.background & 7));
    const auto shadow_attr = static_cast<std::uint8_t>(c.shadow + 16 * (c.background & 7));
    for (int row = 1; row <= platform::screen_rows; ++row) {
      for (int col = 1; col <= platform::screen_cols; ++col) {
        Cell want = pattern_cell(col, row);
        if (col >= c.x1 && col <= c.x2 && row >= c.y1 && row <= c.y2) {
          want = {frame_char(c.frame, col, row, c.x1, c.y1, c.x2, c.y2), box_attr};
        } else if ((col == c.x2 + 1 || col == c.x2 + 2) && row >= c.right_from_row &&
                   row <= c.y2 + 1) {
          want = {0xDB, shadow_attr};
        } else if (row == c.y2 + 1 && col >= c.bottom_from_col && col <= c.x2 + 2) {
          want = {0xDB, shadow_attr};
        }
        const Cell got = con().cell(col, row);
        ASSERT_EQ(got, want) << "cell (" << col << "," << row << "): got " << describe(got)
                             << ", want " << describe(want);
      }
    }
  }
}

// After drawing, output goes inside the box in the box's colours.
TEST_F(PopupTest, LeavesOutputWindowColoursAndCursor) {
  struct Case {
    int frame;
    Rect window;
  };
  const Case cases[] = {
  // Framed boxes leave the interior.
      { 1, {6, 4, 19, 7}},
      { 2, {6, 4, 19, 7}},
 // No frame: the whole rectangle.
      {-1, {5, 3, 20, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    test::use_memory_backend();
    paint_pattern();
    popup_window(5, 3, 20, 8, 1, 14, c.frame, 0);
    EXPECT_EQ(con().window(), c.window);
    EXPECT_EQ(con().cursor_x(), 1);
    EXPECT_EQ(con().cursor_y(), 1);
    EXPECT_EQ(con().attribute(), 0x1E);
    EXPECT_TRUE(con().wrap());
    con().put_text("Hi");
    EXPECT_EQ(con().cell(c.window.left, c.window.top), (Cell{'H', 0x1E}));
    EXPECT_EQ(con().cell(c.window.left + 1, c.window.top), (Cell{'i', 0x1E}));
  }
}

TEST_F(PopupTest, NoFrameClearsTheWholeRectangle) {
  paint_pattern();
  popup_window(5, 3, 20, 8, 6, 15, -1, -1);
  for (int row = 3; row <= 8; ++row) {
    for (int col = 5; col <= 20; ++col) {
      ASSERT_EQ(con().cell(col, row), (Cell{' ', 0x6F})) << col << "," << row;
    }
  }
  EXPECT_EQ(con().cell(4, 3), pattern_cell(4, 3));
  EXPECT_EQ(con().cell(21, 8), pattern_cell(21, 8));
  EXPECT_EQ(con().cell(5, 9), pattern_cell(5, 9));
}

// The backdrop: the last cell of the screen is drawn and nothing scrolls.
TEST_F(PopupTest, FullScreenFrameDoesNotScroll) {
  paint_pattern();
  popup_window(1, 1, 80, 25, 15, 0, 1, -1);
  const std::string top = "\xDA" + std::string(78, '\xC4') + "\xBF";
  const std::string middle = "\xB3" + std::string(78, ' ') + "\xB3";
  const std::string bottom = "\xC0" + std::string(78, '\xC4') + "\xD9";
  EXPECT_EQ(con().row_text(1), top);
  for (int row = 2; row <= 24; ++row) {
    ASSERT_EQ(con().row_text(row), middle) << "row " << row;
  }
  EXPECT_EQ(con().row_text(25), bottom);
  for (int col = 1; col <= 80; ++col) {
    ASSERT_EQ(con().cell(col, 1).attr, 0x70) << col;
    ASSERT_EQ(con().cell(col, 25).attr, 0x70) << col;
  }
  EXPECT_EQ(con().window(), (Rect{2, 2, 79, 24}));
  EXPECT_EQ(con().attribute(), 0x70);
}

TEST_F(PopupTest, BlinkingTextColourIsKept) {
  popup_window(10, 5, 30, 9, 1, 142, 2, -1);
  EXPECT_EQ(con().attribute(), 0x9E);
  EXPECT_EQ(con().cell(10, 5), (Cell{0xC9, 0x9E}));
}

// Rectangles the callers never ask for are clipped to the screen.
TEST_F(PopupTest, OffScreenRectanglesAreClipped) {
  paint_pattern();
  popup_window(70, 20, 90, 30, 1, 15, 2, -1);
  EXPECT_EQ(con().cell(70, 20), (Cell{0xC9, 0x1F}));
  EXPECT_EQ(con().cell(80, 20), (Cell{0xBB, 0x1F}));
  EXPECT_EQ(con().cell(80, 25), (Cell{0xBC, 0x1F}));
  EXPECT_EQ(con().cell(70, 25), (Cell{0xC8, 0x1F}));
  EXPECT_EQ(con().cell(69, 20), pattern_cell(69, 20));
  // Nothing scrolled.
  EXPECT_EQ(con().cell(1, 1), pattern_cell(1, 1));
  EXPECT_EQ(con().window(), (Rect{71, 21, 79, 24}));
}

TEST_F(PopupTest, ShadowAtTheScreenEdgeIsCutWithoutScrolling) {
  paint_pattern();
  popup_window(60, 20, 79, 24, 1, 15, 2, 8);
  // The right part has one column left on the screen.
  for (int row = 21; row <= 25; ++row) {
    EXPECT_EQ(con().cell(80, row), (Cell{0xDB, 0x18})) << row;
  }
  EXPECT_EQ(con().cell(80, 20), pattern_cell(80, 20));
  EXPECT_EQ(con().cell(61, 25), pattern_cell(61, 25));
  EXPECT_EQ(con().cell(62, 25), (Cell{0xDB, 0x18}));
  EXPECT_EQ(con().cell(1, 1), pattern_cell(1, 1));
  EXPECT_EQ(con().cell(1, 25), pattern_cell(1, 25));
}

TEST_F(PopupTest, RectangleWhollyOffTheScreenDrawsNothing) {
  paint_pattern();
  const std::string before = testing::screen_snapshot();
  con().set_window(3, 3, 40, 10);
  popup_window(81, 3, 90, 5, 1, 15, 2, 8);
  popup_window(10, 26, 20, 30, 1, 15, 2, 8);
  popup_window(20, 5, 10, 8, 1, 15, 2, 8);  // corners crossed
  EXPECT_EQ(testing::first_difference(testing::screen_snapshot(), before), "");
  EXPECT_EQ(con().window(), (Rect{3, 3, 40, 10}));
}

// centred_line in a window at columns 11..(10+W), rows 6..9.
struct CentredCase {
  const char* name;
  int width;
  int cursor_x, cursor_y;  // within the window
  std::string text;
  int row;            // window row that shows the text
  int col;            // window column where it starts
  std::string shown;  // what the row shows from there
};

TEST_F(PopupTest, CentredLinePlacement) {
  const CentredCase cases[] = {
  // The examples.
      {               "Examining User", 30,  1, 1,      "Examining User",    1,  9, "Examining User"},
      {      "leading LF, 29 after it", 40,  1, 1, "\n" + std::string(29, 'v'),  2,                6,std::string(29, 'v')},
 // The first character never counts.
      {                "one character", 30,  1, 1,                   "Q",    1, 15,              "Q"              },
      {    "one character, even width", 40,  1, 1,                   "Q",    1, 20,              "Q"},
      {               "two characters", 30,  1, 1,                  "QR",    1, 15,             "QR"  },
      {             "three characters", 30,  1, 1,                 "QRS",    1, 14,            "QRS"},
      {                        "empty", 30,  1, 1,                    "",    1, 15,               ""  },
 // Bell and the trailing line feeds take no room.
      {                         "bell", 30,  1, 1,             "Alarm\a",    1, 13,          "Alarm"},
      {                 "trailing LFs", 30,  1, 1,         "Zamrite\n\n",    1, 12,        "Zamrite"  },
 // Cut at the width: the first character and W - 1 more, from column 1.
      {                          "cut", 30,  1, 1,  "X" + std::string(40, 'a'),  1,                1,"X" + std::string(29, 'a')},
      {"exactly W - 1 after the first", 30,  1, 1,  "X" + std::string(29, 'a'),  1,                1,    "X" + std::string(29, 'a')},
      {       "cut after a leading LF", 30,  1, 1, "\n" + std::string(35, 'b'),  2,                1,std::string(29, 'b')},
 // The row is the cursor's, whatever its column.
      {               "cursor mid-row", 30, 17, 3,              "Middle",    3, 13,         "Middle"                 },
  };
  for (const CentredCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::use_memory_backend();
    paint_pattern();
    con().set_window(11, 6, 10 + c.width, 9);
    con().set_background(1);
    con().set_text_colour(14);
    con().go_to(c.cursor_x, c.cursor_y);
    centred_line(c.text.c_str());
    const int screen_row = 5 + c.row;
    std::string want = std::string(c.col - 1, ' ') + c.shown;
    want += std::string(c.width - want.size(), ' ');
    EXPECT_EQ(con().row_text(screen_row).substr(10, c.width), want);
    for (int col = 11; col <= 10 + c.width; ++col) {
      ASSERT_EQ(con().cell(col, screen_row).attr, 0x1E) << col;
    }
    // Outside the window nothing changes.
    EXPECT_EQ(con().cell(10, screen_row), pattern_cell(10, screen_row));
    EXPECT_EQ(con().cell(11 + c.width, screen_row), pattern_cell(11 + c.width, screen_row));
  }
}

TEST_F(PopupTest, CentredLineLeavesCursorAfterText) {
  con().set_window(11, 6, 40, 9);
  centred_line("Zamrite\n\n");
  EXPECT_EQ(con().cursor_y(), 3);
  EXPECT_EQ(con().cursor_x(), 19);
}

TEST_F(PopupTest, CentredLineWithLeadingLfLeavesTheCurrentRowAlone) {
  paint_pattern();
  con().set_window(11, 6, 40, 9);
  con().go_to(1, 2);
  centred_line("\nNext");
  for (int col = 11; col <= 40; ++col) {
    ASSERT_EQ(con().cell(col, 7), pattern_cell(col, 7)) << col;
  }
  EXPECT_EQ(con().row_text(8).substr(10, 30), std::string(12, ' ') + "Next" + std::string(14, ' '));
}

TEST_F(PopupTest, CentredLineBellRingsOnce) {
  platform::MemoryBackend& backend = test::use_memory_backend();
  con().set_window(11, 6, 40, 9);
  centred_line("Alarm\a");
  EXPECT_EQ(backend.bells, 1);
}

// On the window's last row, a leading line feed has no row below to clear: the
// clear starts at the cursor, then the line feed scrolls, and the text lands
// on the last row.
TEST_F(PopupTest, CentredLineWithLeadingLfOnLastRowScrolls) {
  con().set_window(11, 6, 40, 9);
  con().set_background(0);
  con().set_text_colour(7);
  const char* rows[] = {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                        "cccccccccccccccccccccccccccccc", "dddddddddddddddddddddddddddddd"};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 30; ++c) {
      con().set_cell(11 + c, 6 + r, {static_cast<std::uint8_t>(rows[r][c]), 0x07});
    }
  }
  con().set_background(1);
  con().set_text_colour(15);
  con().go_to(5, 4);
  centred_line("\nHi");
  EXPECT_EQ(con().row_text(6).substr(10, 30), rows[1]);
  EXPECT_EQ(con().row_text(7).substr(10, 30), rows[2]);
  EXPECT_EQ(con().row_text(8).substr(10, 30), std::string(4, 'd') + std::string(26, ' '));
  EXPECT_EQ(con().cell(14, 8).attr, 0x07);
  EXPECT_EQ(con().cell(15, 8).attr, 0x1F);
  EXPECT_EQ(con().row_text(9).substr(10, 30), std::string(13, ' ') + "Hi" + std::string(15, ' '));
  EXPECT_EQ(con().cell(24, 9), (Cell{'H', 0x1F}));
  EXPECT_EQ(con().cursor_y(), 4);
}

// A text given with its length is written as the same text ending in a NUL
// would be: it ends at its length, or at a NUL within it.
TEST_F(PopupTest, CentredLineOfAViewIsTheSameAsOfItsText) {
  const std::string long_name = "BARTHOLOMEW JEBEDIAH HORNSWOGGLE THE THIRD";
  struct ViewCase {
    std::string_view view;
    const char* same_as;
  };
  const ViewCase cases[] = {
      {             std::string_view("NAMEXYZ",                    4), "NAME"},
      {            std::string_view("AL\0BERT",                    7),   "AL"},
      {            std::string_view(long_name),     long_name.c_str()       },
      {std::string_view("\nNEXT ROW PLEASE\a"), "\nNEXT ROW PLEASE\a"       },
      {                     std::string_view(),                    ""       },
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.same_as);
    std::string shown[2];
    for (int pass = 0; pass < 2; ++pass) {
      test::use_memory_backend();
      paint_pattern();
      con().set_window(35, 10, 66, 14);
      con().go_to(1, 2);
      if (pass == 0) {
        centred_line(c.view);
      } else {
        centred_line(c.same_as);
      }
      shown[pass] = testing::screen_snapshot() + " cursor " + std::to_string(con().cursor_x()) +
                    "," + std::to_string(con().cursor_y());
    }
    EXPECT_EQ(testing::first_difference(shown[0], shown[1]), "");
    EXPECT_EQ(shown[0].substr(shown[0].find(" cursor ")),
              shown[1].substr(shown[1].find(" cursor ")));
  }
}

TEST_F(PopupTest, CentredLineLeavesTheCallersTextAlone) {
  con().set_window(11, 6, 20, 9);
  char text[] = "A text far longer than the window";
  centred_line(text);
  EXPECT_STREQ(text, "A text far longer than the window");
}

}  // namespace
}  // namespace zam::textwin
