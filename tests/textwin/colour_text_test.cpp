#include "textwin/colour_text.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_console.h"
#include "platform/console/console.h"
#include "screen.h"
#include "screen_pattern.h"
#include "textwin/text_window.h"

namespace zam::textwin {
namespace {

using platform::Cell;
using test::Screen;
using testing::describe;
using testing::paint_pattern;
using testing::pattern_cell;

const char* const key_line = "S)//Yave and Exit   //W[ESC]//Y Abort and Exit   //WD)//Yos Shell";

TEST(CountedLength, Table) {
  struct Case {
    std::string text;
    int limit;
    int counted;
  };
  const Case cases[] = {
      // The first character never counts.
      {"", 61, 0},
      {"A", 61, 0},
      {"AB", 61, 1},
      {"[----------------------------]", 51, 29},
      {"[-----------------------------]", 51, 30},
      {key_line, 61, 49},
      // Codes from the second character on take no room; one at the very
      // start is not seen by the count.
      {"a//Wbc", 61, 2},
      {"//Wabc", 61, 5},
      // Not codes: counted as they are.
      {"a//Xb", 61, 4},
      {"ab//", 61, 3},
      {"a/b", 61, 2},
      // Dropped controls.
      {"a\n\r\a\bb", 61, 1},
      // The count stops at the limit.
      {"abcdefgh", 3, 3},
      {"abcdefgh", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(counted_length(c.text.c_str(), c.limit), c.counted) << '"' << c.text << '"';
  }
  EXPECT_EQ(counted_length(nullptr, 10), 0);
}

TEST(ColourCodeColour, EveryLetter) {
  const std::string letters = "kbgcrmnwKBGCRMYW";
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(colour_code_colour(letters[colour]), colour) << letters[colour];
  }
  for (char other : std::string("XyNaz/ 0\xDB")) {
    EXPECT_EQ(colour_code_colour(other), -1) << other;
  }
  EXPECT_EQ(colour_code_colour('\0'), -1);
}

class ColourTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::use_memory_backend();
  }
  platform::Console& con() {
    return platform::console();
  }
};

struct PlacementCase {
  const char* name;
  int x1, y1, x2, y2, shadow;
  int x, y;
  std::string text;
  int start_col;  // screen column of the first text cell
  std::string cells;
};

// Where the text lands, and that the cells on either side are left alone.
TEST_F(ColourTextTest, Placement) {
  const std::string template_30 = "[" + std::string(28, '-') + "]";
  const std::string template_31 = "[" + std::string(29, '-') + "]";
  const std::string key_cells = "S)ave and Exit   [ESC] Abort and Exit   D)os Shell";
  const std::string forty_five = "0123456789012345678901234567890123456789ABCDE";
  const std::string forty = forty_five.substr(0, 40);
  const PlacementCase cases[] = {
      // Centring counts from the second character: the prompt window's interior is 51 wide.
      {"template 30", 16, 17, 68, 22, 0, place_centre, 3, template_30, 28, template_30},
      {"template 31", 16, 17, 68, 22, 0, place_centre, 3, template_31, 27, template_31},
      // The main window's key line: 50 cells, counted length 49, interior 61 wide.
      {"key line", 10, 2, 72, 24, 1, place_centre, 21, key_line, 17, key_cells},
      {"one character centred", 10, 2, 72, 24, 1, place_centre, 1, "Q", 41, "Q"},
      // An interior 40 wide: (Wi - 1) div 2 is 19.
      {"even interior", 10, 5, 51, 12, 0, place_centre, 1, "Q", 30, "Q"},
      // Too long to centre: from the first interior column, never in the frame.
      {"centred too long", 10, 5, 51, 12, 0, place_centre, 1, forty_five, 11, forty},
      // Columns start x cells right of the first interior cell.
      {"x = 3", 10, 2, 72, 24, 1, 3, 3, "Days", 14, "Days"},
      {"x = 1", 10, 2, 72, 24, 1, 1, 3, "Days", 12, "Days"},
      {"bar", 10, 2, 72, 24, 1, place_bar, 3, "Days", 11, "Days"},
      // Cut at the right frame.
      {"cut", 10, 2, 72, 24, 1, 50, 3, "0123456789abcdefghij", 61, "0123456789a"},
      {"last interior cell", 10, 2, 72, 24, 1, 60, 3, "xyz", 71, "x"},
      // Row 0 is the top frame row, written from the first cell right of the corner.
      {"top frame row", 10, 2, 72, 24, 1, place_bar, 0, "Top", 11, "Top"},
      {"bottom frame row", 10, 2, 72, 24, 1, 2, 22, "End", 13, "End"},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::use_memory_backend();
    TextWindow window;
    ASSERT_EQ(window_create(window, c.x1, c.y1, c.x2, c.y2, 4, 0, 2, c.shadow), 0);
    window_show(window);
    const int row = c.y1 + c.y;
    const std::string before = con().row_text(row);
    window_write(window, c.x, c.y, 1, 15, c.text.c_str());
    const std::string after = con().row_text(row);
    const auto first = static_cast<std::size_t>(c.start_col - 1);
    EXPECT_EQ(after.substr(first, c.cells.size()), c.cells);
    EXPECT_EQ(after.substr(0, first), before.substr(0, first));
    if (c.x != place_bar) {
      EXPECT_EQ(after.substr(first + c.cells.size()), before.substr(first + c.cells.size()));
    }
    // The first cell is in the caller's colours.
    EXPECT_EQ(con().cell(c.start_col, row).attr, 0x1F);
  }
}

// The cells a text gives, from its first cell on: characters and attributes.
struct CodeCase {
  const char* name;
  std::int16_t text_colour;
  std::string text;
  std::string chars;
  std::string attrs;
};

TEST_F(ColourTextTest, ColourCodes) {
  std::string every_code = "-";
  std::string every_char = "-";
  std::string every_attr = "\x17";
  const std::string letters = "kbgcrmnwKBGCRMYW";
  for (int colour = 0; colour < 16; ++colour) {
    every_code += std::string("//") + letters[colour] + "#";
    every_char += "#";
    every_attr += static_cast<char>(0x10 + colour);
  }
  const CodeCase cases[] = {
      {"white and light grey", 7, "a//Wb//wc", "abc", "\x17\x1F\x17"},
      {"all sixteen", 7, every_code, every_char, every_attr},
      // Not codes.
      {"capital X", 7, "a//Xb", "a//Xb", "\x17\x17\x17\x17\x17"},
      {"ends in two slashes", 7, "ab//", "ab//", "\x17\x17\x17\x17"},
      {"single slash", 7, "a/b", "a/b", "\x17\x17\x17"},
      {"slash before a code", 7, "a///Wb", "a/b", "\x17\x17\x1F"},
      // A code ends blinking.
      {"blink then white", 142, "Y//WZ", "YZ", "\x9E\x1F"},
      {"blinking red", 132, "!", "!", "\x94"},
      // The walk sees a code at the first character.
      {"code first", 7, "//Wab", "ab", "\x1F\x1F"},
      // Controls take no cell.
      {"dropped controls", 7, "a\nb\rc\ad\be", "abcde", "\x17\x17\x17\x17\x17"},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.chars.size(), c.attrs.size());
    platform::MemoryBackend& backend = test::use_memory_backend();
    TextWindow window;
    // Created green, so that untouched interior cells differ from written ones.
    ASSERT_EQ(window_create(window, 5, 5, 75, 10, 2, 15, 2, 0), 0);
    window_show(window);
    window_write(window, 1, 1, 1, c.text_colour, c.text.c_str());
    for (std::size_t i = 0; i < c.chars.size(); ++i) {
      const Cell want{static_cast<std::uint8_t>(c.chars[i]), static_cast<std::uint8_t>(c.attrs[i])};
      const Cell got = con().cell(7 + static_cast<int>(i), 6);
      ASSERT_EQ(got, want) << "cell " << i << ": got " << describe(got) << ", want "
                           << describe(want);
    }
    EXPECT_EQ(con().cell(7 + static_cast<int>(c.chars.size()), 6), (Cell{' ', 0x2F}));
    EXPECT_EQ(con().cell(6, 6), (Cell{' ', 0x2F}));
    EXPECT_EQ(backend.bells, 0);
  }
}

// Placement 200 blanks Wi - 1 - n cells after the text, in the text's last colour.
TEST_F(ColourTextTest, BarBlanks) {
  struct Case {
    const char* name;
    std::string text;
    std::string cells;  // the text as it shows
    int blanks;
    int white_from;  // first cell (0 = first interior column) in white, the rest yellow
  };
  const std::string too_long(45, 'L');
  const std::string cut_at_frame(39, 'L');
  const Case cases[] = {
      // 16 ordinary characters in an interior 39 wide: 16 text cells and 23 blanks.
      {"fills the row", "Sort By Name    ", "Sort By Name    ", 23, 99},
      {"one character", "A", "A", 38, 99},
      // The blanks take the text's last colour.
      {"ends white", "ab//Wcd", "abcd", 35, 2},
      // A code at the very start is counted as two cells, so the blanks stop short.
      {"code first", "//Wabc", "abc", 33, 0},
      // Longer than the interior: cut, no blanks.
      {"too long", too_long, cut_at_frame, 0, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::use_memory_backend();
    TextWindow window;
    ASSERT_EQ(window_create(window, 10, 5, 50, 12, 1, 15, 2, 1), 0);
    window_show(window);
    window_write(window, place_bar, 2, 2, 15, std::string(39, 'x').c_str());
    ASSERT_EQ(con().row_text(7).substr(10, 39), std::string(39, 'x'));
    window_write(window, place_bar, 2, 4, 14, c.text.c_str());
    const std::string row = con().row_text(7);
    const int text_cells = static_cast<int>(c.cells.size());
    EXPECT_EQ(row.substr(10, c.cells.size()), c.cells);
    EXPECT_EQ(row.substr(10 + c.cells.size(), c.blanks), std::string(c.blanks, ' '));
    const int end = 11 + text_cells + c.blanks;  // first column after the blanks
    for (int col = end; col <= 49; ++col) {
      EXPECT_EQ(con().cell(col, 7), (Cell{'x', 0x2F})) << col;
    }
    for (int col = 11; col < end; ++col) {
      const std::uint8_t attr = col - 11 >= c.white_from ? 0x4F : 0x4E;
      ASSERT_EQ(con().cell(col, 7).attr, attr) << col;
    }
    // The right frame and the shadow are untouched.
    EXPECT_EQ(con().cell(50, 7), (Cell{0xBA, 0x1F}));
    EXPECT_EQ(con().cell(51, 7).attr, 0x07);
  }
}

TEST_F(ColourTextTest, RowsAndColumnsOutsideTheWindowWriteNothing) {
  struct Case {
    std::int16_t x, y;
  };
  const Case cases[] = {
      // Rows above the top frame and below the bottom frame (the shadow row).
      {1, -1},
      {place_bar, 8},
      {place_centre, 200},
      // Start columns beyond the interior, or before it.
      {39, 2},
      {201, 2},
      {-1, 2},
      {-200, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << " y " << c.y);
    test::use_memory_backend();
    paint_pattern();
    TextWindow window;
    ASSERT_EQ(window_create(window, 10, 5, 50, 12, 1, 15, 2, 1), 0);
    window_show(window);
    const Screen shown = Screen::capture();
    window_write(window, c.x, c.y, 4, 14, "Nothing here");
    EXPECT_EQ(test::first_difference(Screen::capture(), shown), "");
    window_hide(window);
    window_show(window);
    EXPECT_EQ(test::first_difference(Screen::capture(), shown), "");
  }
}

TEST_F(ColourTextTest, MonochromeWindowRemapsAtEachCode) {
  con().set_video_mode(platform::video_mode_mono);
  TextWindow window;
  ASSERT_EQ(window_create(window, 10, 5, 50, 12, 1, 15, 2, 1), 0);
  window_show(window);
  window_write(window, 1, 1, 1, 15, "a//cb//Yc//Kd");
  EXPECT_EQ(con().cell(12, 6), (Cell{'a', 0x0F}));
  EXPECT_EQ(con().cell(13, 6), (Cell{'b', 0x08}));
  EXPECT_EQ(con().cell(14, 6), (Cell{'c', 0x0F}));
  EXPECT_EQ(con().cell(15, 6), (Cell{'d', 0x0F}));
  // On the light grey background dark colours are black.
  window_write(window, 1, 2, 7, 1, "a//cb//Yc");
  EXPECT_EQ(con().cell(12, 7), (Cell{'a', 0x70}));
  EXPECT_EQ(con().cell(13, 7), (Cell{'b', 0x70}));
  EXPECT_EQ(con().cell(14, 7), (Cell{'c', 0x7F}));
}

TEST_F(ColourTextTest, HiddenWindowChangesOnlyItsImage) {
  paint_pattern();
  const Screen before = Screen::capture();
  TextWindow window;
  ASSERT_EQ(window_create(window, 10, 5, 50, 12, 1, 15, 2, 1), 0);
  window_write(window, place_centre, 1, 1, 11, "Zamrite Config");
  EXPECT_EQ(test::first_difference(Screen::capture(), before), "");
  window_show(window);
  EXPECT_EQ(con().row_text(6).substr(23, 14), "Zamrite Config");
  EXPECT_EQ(con().cell(24, 6).attr, 0x1B);
}

// Writing into a shown window puts that one row on the screen and no other.
TEST_F(ColourTextTest, ShownWindowCopiesOnlyTheChangedRow) {
  paint_pattern();
  TextWindow window;
  ASSERT_EQ(window_create(window, 10, 5, 50, 12, 1, 15, 2, 1), 0);
  window_show(window);
  window_write(window, 1, 4, 1, 14, "hidden");  // row 9, then covered on screen
  con().set_cell(12, 9, {'Z', 0x4E});
  con().set_cell(12, 8, {'Z', 0x4E});
  window_write(window, 1, 3, 1, 14, "Days");
  EXPECT_EQ(con().row_text(8).substr(11, 4), "Days");
  EXPECT_EQ(con().cell(12, 9), (Cell{'Z', 0x4E}));
  // The row went up whole, shadow cells included.
  EXPECT_EQ(con().cell(51, 8), (Cell{pattern_cell(51, 8).ch, 0x07}));
}

TEST_F(ColourTextTest, PrintfValuesCarryColourCodes) {
  TextWindow window;
  ASSERT_EQ(window_create(window, 10, 2, 72, 24, 4, 0, 2, 1), 0);
  window_show(window);
  window_printf(window, 3, 5, 4, 11, "//WBBS Name: //Y%s!", "Big//BBoard");
  const std::string row = con().row_text(7);
  EXPECT_EQ(row.substr(13, 18), "BBS Name: BigBoard");
  EXPECT_EQ(con().cell(14, 7).attr, 0x4F);  // "BBS Name: " white
  EXPECT_EQ(con().cell(24, 7).attr, 0x4E);  // "Big" yellow
  EXPECT_EQ(con().cell(27, 7).attr, 0x49);  // "Board!" light blue
  EXPECT_EQ(con().cell(32, 7), (Cell{'!', 0x49}));
  window_printf(window, place_centre, 1, 4, 11, "%d New Users", 42);
  EXPECT_EQ(con().row_text(3).substr(35, 12), "42 New Users");
}

// A formatted text longer than the shared buffer is cut, and the row at the frame.
TEST_F(ColourTextTest, PrintfLongerThanTheBufferIsCut) {
  TextWindow window;
  ASSERT_EQ(window_create(window, 10, 5, 50, 12, 1, 15, 2, 1), 0);
  window_show(window);
  const std::string huge(10000, 'q');
  window_printf(window, place_bar, 2, 1, 15, "%s%s", huge.c_str(), huge.c_str());
  EXPECT_EQ(con().row_text(7).substr(10, 39), std::string(39, 'q'));
  EXPECT_EQ(con().cell(50, 7), (Cell{0xBA, 0x1F}));
  EXPECT_EQ(con().cell(51, 7).attr, 0x07);
}

}  // namespace
}  // namespace zam::textwin
