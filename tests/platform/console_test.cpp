/*
 * Drives a Console, an 80 by 25 grid of character and attribute cells, through its public calls
 * and reads back cells, cursor and state. Two coordinate systems meet here, both counted from 1:
 * set_cell, cell, set_window and the rectangle copies use screen positions, while go_to, cursor_x
 * and cursor_y count from the window's top left corner. Output is checked in three ways: against a
 * table of expected pictures, by comparing two consoles fed the same work by different calls, and
 * through an observer that counts notifications. The later tests cover clearing, cursor and window
 * limits, colour bits, saved rectangles and reset.
 */
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace zam::platform {
namespace {

// Counts notifications and does nothing else, so a test can tell how often the console reported a
// change, not just that it did. Changes and bells have separate counters because a batch holds
// back the first but not the second.
class CountingObserver : public ConsoleObserver {
 public:
  void console_changed() override {
    ++changes;
  }
  void console_bell() override {
    ++bells;
  }
  int changes = 0;
  int bells = 0;
};

// A 5x3 window at screen (11,6)-(15,8) holding "abcde" / "fghij" / "klmno" in
// attribute 0x07; every cell outside it holds '.' in 0x07.  Output is written
// in attribute 0x1E.
constexpr Rect small_window{11, 6, 15, 8};
// The two attributes must differ, or the tables could not tell a cell that output touched from one
// it left alone. In 0x1E the low four bits are the text colour, 14, and the next three the
// background, 1.
constexpr std::uint8_t old_attr = 0x07;
constexpr std::uint8_t new_attr = 0x1E;

// Leaves the cursor wherever set_window puts it, so callers use go_to afterwards if the start
// matters. It also sets the window and the attribute, so a test that wants others must set them
// after this call, not before.
void paint_small_window(Console& con) {
  for (int row = 1; row <= screen_rows; ++row) {
    for (int col = 1; col <= screen_cols; ++col) {
      con.set_cell(col, row, Cell{'.', old_attr});
    }
  }
  // Every letter is different, so a scroll or a shift by one cell shows up as a wrong character in
  // a known place.
  const char* rows[] = {"abcde", "fghij", "klmno"};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 5; ++c) {
      // set_cell takes screen positions and its own attribute: window column 1, row 1 is screen
      // column 11, row 6. That is why the cells can be filled before the window is set.
      con.set_cell(small_window.left + c, small_window.top + r,
                   Cell{static_cast<std::uint8_t>(rows[r][c]), old_attr});
    }
  }
  con.set_window(small_window.left, small_window.top, small_window.right, small_window.bottom);
  con.set_attribute(new_attr);
}

// One output run: where the cursor starts, what is written, and the whole window, cursor and bell
// count expected afterwards. Start and end positions are window columns and rows, so x runs from 1
// to 5 and y from 1 to 3.
struct OutputCase {
  const char* name;
  bool wrap;
  int start_x, start_y;
  std::string text;
  // Window rows after the output; in `attrs` '#' marks a cell in the output
  // attribute and '.' one left in the old attribute.
  const char* rows[3];
  // A space in `rows` with '#' here is a blank the scroll brought in, since such blanks take the
  // current attribute.
  const char* attrs[3];
  int end_x, end_y;
  int bells;
};

// Wrapping happens as soon as the last column is filled, not when the next character arrives. In
// "last cell of the window scrolls", X replaces 'o' at (5,3), the cursor wraps below the last row,
// and the window scrolls at once: "fghij" moves to the top, "klmnX" to the middle, a blank row
// comes in, and the cursor ends at (1,3). With wrap off the cursor stays in column 5, so each
// further character overwrites the one before: "XYZ" from column 4 leaves "XZ".
const OutputCase output_cases[] = {
    // Printable output and wrapping
    {"advances",
     true,
     1,
     1,
     "XY",
     {"XYcde", "fghij", "klmno"},
     {"##...", ".....", "....."},
     3,
     1,
     0},
    {"wraps at the right edge",
     true,
     4,
     1,
     "XYZ",
     {"abcXY", "Zghij", "klmno"},
     {"...##", "#....", "....."},
     2,
     2,
     0},
    {"last cell of the window scrolls",
     true,
     5,
     3,
     "X",
     {"fghij", "klmnX", "     "},
     {".....", "....#", "#####"},
     1,
     3,
     0},
    {"wrap off stays in the last column",
     false,
     5,
     3,
     "XY",
     {"abcde", "fghij", "klmnY"},
     {".....", ".....", "....#"},
     5,
     3,
     0},
    {"wrap off at the last column of a middle row",
     false,
     4,
     1,
     "XYZ",
     {"abcXZ", "fghij", "klmno"},
     {"...##", ".....", "....."},
     5,
     1,
     0},
    // Line feed
    {"LF keeps the column",
     true,
     3,
     1,
     "\nX",
     {"abcde", "fgXij", "klmno"},
     {".....", "..#..", "....."},
     4,
     2,
     0},
    {"LF on the last row scrolls and blanks in the current colours",
     true,
     3,
     3,
     "\nX",
     {"fghij", "klmno", "  X  "},
     {".....", ".....", "#####"},
     4,
     3,
     0},
    {"two LFs on the last row scroll twice",
     true,
     1,
     3,
     "\n\n",
     {"klmno", "     ", "     "},
     {".....", "#####", "#####"},
     1,
     3,
     0},
    // Carriage return, backspace, bell
    {"CR goes to column 1",
     true,
     4,
     2,
     "\rX",
     {"abcde", "Xghij", "klmno"},
     {".....", "#....", "....."},
     2,
     2,
     0},
    {"BS moves left",
     true,
     3,
     2,
     "\bX",
     {"abcde", "fXhij", "klmno"},
     {".....", ".#...", "....."},
     3,
     2,
     0},
    {"BS stops at column 1",
     true,
     1,
     2,
     "\b\bX",
     {"abcde", "Xghij", "klmno"},
     {".....", "#....", "....."},
     2,
     2,
     0},
    {"BS does not go back to the row above",
     true,
     1,
     3,
     "\bX",
     {"abcde", "fghij", "Xlmno"},
     {".....", ".....", "#...."},
     2,
     3,
     0},
    {"BEL rings and draws nothing",
     true,
     2,
     2,
     "\a\a",
     {"abcde", "fghij", "klmno"},
     {".....", ".....", "....."},
     2,
     2,
     2},
    // Other control bytes are glyphs
    {"ESC, SOH and DEL are drawn",
     true,
     1,
     1,
     "\x1B\x01\x7F",
     {"\x1B\x01\x7F"
      "de",
      "fghij", "klmno"},
     {"###..", ".....", "....."},
     4,
     1,
     0},
};

TEST(ConsoleOutput, Table) {
  for (const OutputCase& c : output_cases) {
    SCOPED_TRACE(c.name);
    Console con;
    CountingObserver observer;
    con.set_observer(&observer);
    paint_small_window(con);
    con.set_wrap(c.wrap);
    con.go_to(c.start_x, c.start_y);
    con.put_text(c.text);
    for (int r = 0; r < 3; ++r) {
      for (int col = 0; col < 5; ++col) {
        // The table counts window cells from 0, so adding the window's corner gives the screen
        // position that cell() expects.
        const Cell cell = con.cell(small_window.left + col, small_window.top + r);
        EXPECT_EQ(cell.ch, static_cast<std::uint8_t>(c.rows[r][col]))
            << "window column " << col + 1 << " row " << r + 1;
        EXPECT_EQ(cell.attr, c.attrs[r][col] == '#' ? new_attr : old_attr)
            << "window column " << col + 1 << " row " << r + 1;
      }
    }
    EXPECT_EQ(con.cursor_x(), c.end_x);
    EXPECT_EQ(con.cursor_y(), c.end_y);
    EXPECT_EQ(observer.bells, c.bells);
    // Nothing outside the window moves.
    for (int row = 1; row <= screen_rows; ++row) {
      for (int col = 1; col <= screen_cols; ++col) {
        const bool inside = col >= small_window.left && col <= small_window.right &&
                            row >= small_window.top && row <= small_window.bottom;
        if (!inside) {
          // ASSERT rather than EXPECT, so a stray write stops the test at the first wrong cell
          // instead of reporting up to 1985 of them.
          ASSERT_EQ(con.cell(col, row), (Cell{'.', old_attr})) << col << "," << row;
        }
      }
    }
  }
}

TEST(ConsoleOutput, WholeScreenWrapsAndScrolls) {
  Console con;
  // 80 characters fill row 1 and wrap to row 2.
  con.put_text(std::string(80, 'A'));
  EXPECT_EQ(con.screen_cursor_col(), 1);
  EXPECT_EQ(con.screen_cursor_row(), 2);
  // Filling the bottom-right cell scrolls the whole screen.
  con.go_to(80, 25);
  con.put_char('Z');
  // Z was written in row 25 but is found in row 24, because filling the last cell scrolled the
  // screen straight away.
  EXPECT_EQ(con.cell(80, 24).ch, 'Z');
  EXPECT_EQ(con.row_text(25), std::string(80, ' '));
  EXPECT_EQ(con.cell(1, 1).ch, ' ');  // row 1 of A's scrolled off
  // Without wrapping, the last cell is filled and nothing scrolls.
  con.set_wrap(false);
  con.go_to(80, 25);
  con.put_char('Q');
  EXPECT_EQ(con.cell(80, 25).ch, 'Q');
  EXPECT_EQ(con.cell(80, 24).ch, 'Z');
  EXPECT_EQ(con.screen_cursor_col(), 80);
  EXPECT_EQ(con.screen_cursor_row(), 25);
}

// Seven bytes with two controls among them still make one notification, and so does a formatted
// print. The console reports per call, not per character.
TEST(ConsoleOutput, TextIsOneChangeForTheObserver) {
  Console con;
  CountingObserver observer;
  con.set_observer(&observer);
  con.put_text("hello\r\n");
  EXPECT_EQ(observer.changes, 1);
  con.print("%d", 5);
  EXPECT_EQ(observer.changes, 2);
}

// Texts are written in runs, not byte by byte: the cells, the cursor and the
// bells must be exactly those of one put_char per byte, in any window, with
// and without wrapping, whatever mix of glyphs and controls.
TEST(ConsoleOutput, TextIsTheSameAsOneCharacterAtATime) {
  // The fixed seed gives the same draws on each run, so a failing round can be repeated. The trace
  // below prints the round, window, wrap setting and start position.
  std::mt19937 random(20240315);
  // Controls, other bytes below 16 (glyphs, as is NUL), and glyphs.
  const char alphabet[] = "abcXYZ \n\r\a\b\x1B\xDB\x01\x0E\x0F\x10\xFF\0q";
  const Rect windows[] = {
      {1, 1, 80, 25},  {11, 6, 15, 8},   {35, 10, 66, 14}, {80, 1, 80, 25},
      {1, 25, 80, 25}, {40, 12, 41, 12}, {1, 1, 1, 1},
  };
  for (int round = 0; round < 400; ++round) {
    const Rect win = windows[round % std::size(windows)];
    // The window changes every round and the wrap setting every seven, once all windows have had a
    // turn. Rounds 0 to 6 wrap and 7 to 13 do not, so 14 rounds cover each window both ways.
    const bool wrap = (round / std::size(windows)) % 2 == 0;
    std::string text;
    const int length = static_cast<int>(random() % 200);
    for (int i = 0; i < length; ++i) {
      // Subtracting 1 leaves out the literal's closing NUL but keeps the one written inside it, so
      // NUL is drawn as a glyph like the others.
      text += alphabet[random() % (sizeof alphabet - 1)];
    }
    if (round % 3 == 0) {
      // A long run of glyphs, as a name is, at a random place.
      text.insert(random() % (text.size() + 1), std::string(random() % 100, 'w'));
    }
    // The start lies inside the window, because go_to ignores a position outside it and the round
    // would then not start where its trace says. A window one cell wide gives 1 + r % 1, which is
    // 1.
    const int x = 1 + static_cast<int>(random() % static_cast<unsigned>(win.right - win.left + 1));
    const int y = 1 + static_cast<int>(random() % static_cast<unsigned>(win.bottom - win.top + 1));
    SCOPED_TRACE(testing::Message()
                 << "round " << round << " window " << win.left << "," << win.top << "-"
                 << win.right << "," << win.bottom << " wrap " << wrap << " at " << x << "," << y);
    Console by_run;
    Console by_char;
    CountingObserver run_observer;
    CountingObserver char_observer;
    by_run.set_observer(&run_observer);
    by_char.set_observer(&char_observer);
    for (Console* con : {&by_run, &by_char}) {
      // Painting comes first because it sets the small window and its own attribute, which the
      // following calls replace with this round's.
      paint_small_window(*con);
      con->set_window(win.left, win.top, win.right, win.bottom);
      con->set_wrap(wrap);
      // The attribute follows the round number, so 400 rounds use all 256 values, blinking ones
      // included.
      con->set_attribute(static_cast<int>(round % 256));
      con->go_to(x, y);
    }
    // The length is passed along because the text may hold NUL bytes, which must be written and
    // not end it.
    by_run.put_bytes(text.data(), text.size());
    for (const char c : text) {
      // Where char is signed, 0xDB and 0xFF would be negative without the cast.
      by_char.put_char(static_cast<std::uint8_t>(c));
    }
    ASSERT_EQ(by_run.cursor_x(), by_char.cursor_x()) << text;
    ASSERT_EQ(by_run.cursor_y(), by_char.cursor_y()) << text;
    // Only bells are compared, not changes: put_char outside a batch reports on its own, so the
    // two consoles are meant to differ there.
    ASSERT_EQ(run_observer.bells, char_observer.bells) << text;
    for (int row = 1; row <= screen_rows; ++row) {
      for (int col = 1; col <= screen_cols; ++col) {
        ASSERT_EQ(by_run.cell(col, row), by_char.cell(col, row))
            << text << " at " << col << "," << row;
      }
    }
  }
}

// Batches nest: the end of the inner one reports nothing while the outer is open, and the outer's
// end reports everything drawn as one change. A bell is passed on inside a batch, since a sound
// cannot be merged with later ones.
TEST(ConsoleOutput, ABatchIsOneChangeAndBellsRingAtOnce) {
  Console con;
  CountingObserver observer;
  con.set_observer(&observer);
  {
    const Console::ChangeBatch outer(con);
    con.go_to(3, 3);
    con.clear_to_eol();
    {
      const Console::ChangeBatch inner(con);
      con.put_text("ab\a");
      EXPECT_EQ(observer.bells, 1);
    }
    con.put_char('c');
    EXPECT_EQ(observer.changes, 0);
  }
  EXPECT_EQ(observer.changes, 1);
  EXPECT_EQ(con.row_text(3).substr(0, 6), "  abc ");
  // A batch in which nothing is drawn tells nothing.
  { const Console::ChangeBatch empty(con); }
  EXPECT_EQ(observer.changes, 1);
  // With no batch open, a single character is reported at once again.
  con.put_char('d');
  EXPECT_EQ(observer.changes, 2);
}

// replace_row is clear_to_eol from column 1 and the text at column x, done
// in one pass; anything it cannot do that way it refuses, changing nothing.
TEST(ConsoleOutput, ReplaceRowIsClearThenTextOrNothing) {
  // `done` is the expected return value. The window is 30 columns wide, so ten glyphs at x 20 end
  // in column 29 and are accepted, while at x 21 they reach column 30 and are refused. An x
  // outside the window is refused even with no glyphs to write.
  struct ReplaceCase {
    const char* what;
    int x;
    std::string glyphs;
    bool done;
  };
  const ReplaceCase cases[] = {
      {"a name in the middle", 9, "JOHN SMITH", true},
      {"from column 1", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012", true},
      {"up to the column before the last", 20, "0123456789", true},
      {"nothing, which blanks the row", 5, "", true},
      {"glyphs below 16 that are not controls", 3, std::string("\0\x01\x0E\x1B\xFF", 5), true},
      // Refused: the last column would wrap, a control, x off the window.
      {"reaching the last column", 21, "0123456789", false},
      {"a line feed", 3, "AB\nCD", false},
      {"a carriage return", 3, "AB\rCD", false},
      {"a bell", 3, "AB\aCD", false},
      {"a backspace", 3, "AB\bCD", false},
      {"x of 0", 0, "AB", false},
      {"x past the window", 31, "", false},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    Console fast;
    Console slow;
    CountingObserver observer;
    for (Console* con : {&fast, &slow}) {
      for (int row = 1; row <= screen_rows; ++row) {
        for (int col = 1; col <= screen_cols; ++col) {
          // A pattern that changes from cell to cell makes a shifted or partly cleared row
          // visible, which a uniform fill would hide.
          con->set_cell(col, row, Cell{static_cast<std::uint8_t>('a' + (col + row) % 26), 0x07});
        }
      }
      con->set_window(35, 11, 64, 13);
      con->set_attribute(0x4F);
      // The cursor's row, window row 3, is the one replaced. Column 7 matches no x in the cases,
      // so a refused call that moved the cursor would be noticed.
      con->go_to(7, 3);
    }
    // Attached after the setup, so that only what replace_row does is counted.
    fast.set_observer(&observer);
    EXPECT_EQ(fast.replace_row(c.x, c.glyphs), c.done);
    // When the call is refused the slow console is left as it was set up, and the comparison below
    // then proves that the fast one kept its cells and cursor.
    if (c.done) {
      slow.go_to(1, 3);
      slow.clear_to_eol();
      slow.go_to(c.x, 3);
      slow.put_text(c.glyphs);
      EXPECT_EQ(observer.changes, 1);
    } else {
      EXPECT_EQ(observer.changes, 0);
    }
    EXPECT_EQ(fast.cursor_x(), slow.cursor_x());
    EXPECT_EQ(fast.cursor_y(), slow.cursor_y());
    for (int row = 1; row <= screen_rows; ++row) {
      for (int col = 1; col <= screen_cols; ++col) {
        ASSERT_EQ(fast.cell(col, row), slow.cell(col, row)) << col << "," << row;
      }
    }
  }
}

TEST(ConsoleOutput, BytesWriteNulAsAGlyph) {
  Console con;
  CountingObserver observer;
  con.set_observer(&observer);
  con.put_bytes("a\0b", 3);
  EXPECT_EQ(con.row_text(1).substr(0, 4), std::string("a\0b ", 4));
  EXPECT_EQ(con.cursor_x(), 4);
  EXPECT_EQ(observer.changes, 1);
}

TEST(ConsoleOutput, PrintFormatsAndCutsLongOutput) {
  Console con;
  con.print("%-5s|%3d|%02x", "ab", 7, 10);
  EXPECT_EQ(con.row_text(1).substr(0, 13), "ab   |  7|0a ");
  // Longer than the bounded buffer: the rest is cut, nothing overflows.
  con.reset();
  con.set_wrap(false);
  // With wrap off the surplus piles up in column 80, so row 1 is full and row 2 stays blank.
  // Wrapping would have spread the text over several rows.
  con.print("%s", std::string(10000, 'x').c_str());
  EXPECT_EQ(con.row_text(1), std::string(80, 'x'));
  EXPECT_EQ(con.row_text(2), std::string(80, ' '));
}

// Window position (3,2) is screen column 13, row 7, so columns 13 to 15 are blanked and column 16,
// just past the window, keeps its '.'. Text colour 14 on background 4 gives 4 * 16 + 14, or 0x4E.
// The cursor does not move.
TEST(ConsoleClear, ToEndOfRowUsesTheCurrentColours) {
  Console con;
  paint_small_window(con);
  con.set_text_colour(14);
  con.set_background(4);
  con.go_to(3, 2);
  con.clear_to_eol();
  const Cell expected[] = {{'f', old_attr}, {'g', old_attr}, {' ', 0x4E},
                           {' ', 0x4E},     {' ', 0x4E},     {'.', old_attr}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(con.cell(11 + i, 7), expected[i]) << "column " << 11 + i;
  }
  EXPECT_EQ(con.cell(13, 6).ch, 'c');
  EXPECT_EQ(con.cell(13, 8).ch, 'm');
  EXPECT_EQ(con.cursor_x(), 3);
  EXPECT_EQ(con.cursor_y(), 2);
}

TEST(ConsoleClear, WindowHomesTheCursor) {
  Console con;
  paint_small_window(con);
  con.set_attribute(0x9A);
  con.go_to(4, 3);
  con.clear_window();
  for (int row = 6; row <= 8; ++row) {
    for (int col = 11; col <= 15; ++col) {
      EXPECT_EQ(con.cell(col, row), (Cell{' ', 0x9A})) << col << "," << row;
    }
  }
  EXPECT_EQ(con.cell(10, 6).ch, '.');
  EXPECT_EQ(con.cell(16, 8).ch, '.');
  EXPECT_EQ(con.cursor_x(), 1);
  EXPECT_EQ(con.cursor_y(), 1);
}

TEST(ConsoleCursor, MovesOutsideTheWindowAreIgnored) {
  struct Case {
    int x, y;
    int expect_x, expect_y;
  };
  const Case cases[] = {
      // inside, corners included
      {1, 1, 1, 1},
      {5, 3, 5, 3},
      // outside on each side
      {0, 2, 2, 2},
      {6, 2, 2, 2},
      {2, 0, 2, 2},
      {2, 4, 2, 2},
      {-1, -1, 2, 2},
  };
  for (const Case& c : cases) {
    Console con;
    con.set_window(11, 6, 15, 8);
    // Starting from (2,2) tells an ignored move from a clamped one: go_to(6,2) clamped to the
    // window would end at column 5, not 2.
    con.go_to(2, 2);
    con.go_to(c.x, c.y);
    EXPECT_EQ(con.cursor_x(), c.expect_x) << c.x << "," << c.y;
    EXPECT_EQ(con.cursor_y(), c.expect_y) << c.x << "," << c.y;
  }
}

TEST(ConsoleWindow, RectanglesNotOnTheScreenAreIgnored) {
  struct Case {
    Rect asked;
    Rect expected;
  };
  const Case cases[] = {
      // accepted
      {{1, 1, 80, 25}, {1, 1, 80, 25}},
      {{40, 12, 40, 12}, {40, 12, 40, 12}},
      // crossed corners, or off the screen: the window stays as it was
      {{20, 5, 19, 10}, {10, 5, 20, 10}},
      {{10, 11, 20, 10}, {10, 5, 20, 10}},
      {{0, 5, 20, 10}, {10, 5, 20, 10}},
      {{10, 5, 81, 10}, {10, 5, 20, 10}},
      {{10, 5, 20, 26}, {10, 5, 20, 10}},
  };
  for (const Case& c : cases) {
    Console con;
    // A valid window different from the full screen is set first, so a refused rectangle that
    // reset or clamped the window would be caught.
    con.set_window(10, 5, 20, 10);
    con.set_window(c.asked.left, c.asked.top, c.asked.right, c.asked.bottom);
    EXPECT_EQ(con.window(), c.expected)
        << c.asked.left << "," << c.asked.top << "," << c.asked.right << "," << c.asked.bottom;
  }
  Console con;
  con.set_window(10, 5, 20, 10);
  // Setting a window also moves the cursor to its top left corner.
  EXPECT_EQ(con.screen_cursor_col(), 10);
  EXPECT_EQ(con.screen_cursor_row(), 5);
}

// Text colour replaces the low four bits and the blink bit, 7, and keeps the background: 0x17 with
// 0x80 | 12 gives 0x9C. Blink thus comes from the argument, and a plain colour turns it off.
// Background replaces bits 4 to 6 with its own low three and keeps the rest: 15 becomes 7, so 0x0E
// turns into 0x7E, and 8 becomes 0.
TEST(ConsoleColours, TextColourKeepsBlinkAndBackgroundKeepsThreeBits) {
  struct Case {
    const char* name;
    int start_attr;
    int text;        // -1: not set
    int background;  // -1: not set
    int expected;
  };
  const Case cases[] = {
      {"text colour", 0x17, 14, -1, 0x1E},
      {"blinking text colour", 0x17, 0x80 | 12, -1, 0x9C},
      {"text colour clears blink", 0x9C, 3, -1, 0x13},
      {"text colour ignores bits 4-6", 0x10, 0x7F, -1, 0x1F},
      {"background", 0x9E, -1, 4, 0xCE},
      {"bright background shows dark", 0x0E, -1, 15, 0x7E},
      {"background 8 is black", 0x7E, -1, 8, 0x0E},
  };
  for (const Case& c : cases) {
    Console con;
    con.set_attribute(c.start_attr);
    if (c.text >= 0) {
      con.set_text_colour(c.text);
    }
    if (c.background >= 0) {
      con.set_background(c.background);
    }
    EXPECT_EQ(con.attribute(), c.expected) << c.name;
  }
}

TEST(ConsoleRect, SaveAndRestoreRowByRowTwoBytesACell) {
  Console con;
  for (int row = 1; row <= 3; ++row) {
    for (int col = 1; col <= 3; ++col) {
      // Character and attribute both encode the position: row 2, column 3 holds '0' + 23 in 0x23.
      // A swapped row and column, or swapped bytes, would therefore show.
      con.set_cell(col, row,
                   Cell{static_cast<std::uint8_t>('0' + row * 10 + col),
                        static_cast<std::uint8_t>(row * 16 + col)});
    }
  }
  // Two columns by two rows at two bytes a cell, the character before its attribute. The caller
  // must supply a buffer of exactly this size or more.
  std::vector<std::uint8_t> buffer(2 * 2 * 2, 0xEE);
  ASSERT_TRUE(con.save_rect(2, 2, 3, 3, buffer.data()));
  const std::vector<std::uint8_t> expected = {'0' + 22, 0x22, '0' + 23, 0x23,
                                              '0' + 32, 0x32, '0' + 33, 0x33};
  EXPECT_EQ(buffer, expected);

  // The bytes carry no position, so they can be put back elsewhere in a rectangle of the same
  // shape, here in rows 24 and 25.
  ASSERT_TRUE(con.restore_rect(70, 24, 71, 25, buffer.data()));
  EXPECT_EQ(con.cell(70, 24), (Cell{'0' + 22, 0x22}));
  EXPECT_EQ(con.cell(71, 24), (Cell{'0' + 23, 0x23}));
  EXPECT_EQ(con.cell(70, 25), (Cell{'0' + 32, 0x32}));
  EXPECT_EQ(con.cell(71, 25), (Cell{'0' + 33, 0x33}));
  EXPECT_EQ(con.cell(69, 24), Cell{});
  EXPECT_EQ(con.cell(72, 25), Cell{});
}

TEST(ConsoleRect, WholeScreenRoundTrip) {
  Console con;
  // The escape sequence is drawn as glyphs, not obeyed, so "top line" stays and cell (1,2) holds
  // 0x1B.
  con.put_text("top line\r\n\x1B[2J");
  std::vector<std::uint8_t> saved(80 * 25 * 2);
  ASSERT_TRUE(con.save_rect(1, 1, 80, 25, saved.data()));
  // Overwriting the whole screen first means that the old contents can come back only from the
  // saved bytes.
  con.set_attribute(0x4F);
  con.clear_window();
  ASSERT_TRUE(con.restore_rect(1, 1, 80, 25, saved.data()));
  EXPECT_EQ(con.row_text(1).substr(0, 8), "top line");
  EXPECT_EQ(con.cell(1, 2), (Cell{0x1B, 0x07}));
  EXPECT_EQ(con.cell(80, 25), Cell{});
}

// The rectangles go off the left, right and bottom edges, then have crossed columns and crossed
// rows. The 0xEE fill serves both ways: a save that wrote would change it, and a restore that
// copied would put it in cell (1,1).
TEST(ConsoleRect, OffTheScreenCopiesNothing) {
  const Rect bad[] = {{0, 1, 5, 5}, {1, 1, 81, 5}, {1, 1, 5, 26}, {5, 1, 4, 5}, {1, 5, 5, 4}};
  for (const Rect& r : bad) {
    Console con;
    std::vector<std::uint8_t> buffer(4000, 0xEE);
    EXPECT_FALSE(con.save_rect(r.left, r.top, r.right, r.bottom, buffer.data()));
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_FALSE(con.restore_rect(r.left, r.top, r.right, r.bottom, buffer.data()));
    EXPECT_EQ(con.cell(1, 1), Cell{});
  }
}

// Each setting is moved away from its default first, so a field that reset missed would keep the
// wrong value.
TEST(ConsoleState, ResetIsPowerOn) {
  Console con;
  con.set_window(5, 5, 10, 10);
  con.set_attribute(0x4F);
  con.put_text("xyz");
  con.set_cursor_shape(CursorShape::hidden);
  con.set_wrap(false);
  con.set_video_mode(video_mode_mono);
  con.reset();
  EXPECT_EQ(con.window(), Rect{});
  EXPECT_EQ(con.attribute(), 0x07);
  EXPECT_EQ(con.cursor_x(), 1);
  EXPECT_EQ(con.cursor_y(), 1);
  EXPECT_EQ(con.cursor_shape(), CursorShape::normal);
  EXPECT_TRUE(con.wrap());
  EXPECT_EQ(con.video_mode(), video_mode_colour);
  EXPECT_EQ(con.cell(5, 5), Cell{});
  // Reading a cell off the screen gives a default Cell, on either side of the valid range.
  EXPECT_EQ(con.cell(0, 0), Cell{});
  EXPECT_EQ(con.cell(81, 1), Cell{});
  EXPECT_EQ(con.screen_width(), 80);
  EXPECT_EQ(con.screen_height(), 25);
}

}  // namespace
}  // namespace zam::platform
