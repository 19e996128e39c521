// What a terminal shows of bytes, as tables of bytes and the grid they paint.
#include "bulletin/renditions/ansi_interpreter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bulletin/bulletin_text.h"
#include "golden_boards.h"

namespace zam::bulletin {
namespace {

// A row's glyphs, blanks at its end left out.
std::string row_picture(const CellGrid& grid, int row) {
  std::string text;
  for (int column = 0; column < CellGrid::columns; ++column) {
    text += static_cast<char>(grid.at(row, column).glyph);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::vector<std::string> picture(const CellGrid& grid) {
  std::vector<std::string> rows;
  for (int row = 0; row < grid.rows(); ++row) {
    rows.push_back(row_picture(grid, row));
  }
  return rows;
}

struct CellCheck {
  int row;
  int column;
  Cell cell;
};

struct InterpretCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> rows;
  std::vector<CellCheck> cells;
};

std::string quoted(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

void check(const InterpretCase& c) {
  SCOPED_TRACE(std::string(c.what) + ": \"" + quoted(c.bytes) + "\"");
  const CellGrid grid = interpret_ansi(c.bytes);
  EXPECT_EQ(picture(grid), c.rows);
  for (const CellCheck& expected : c.cells) {
    const Cell cell = grid.at(expected.row, expected.column);
    EXPECT_EQ(cell, expected.cell)
        << "row " << expected.row << ", column " << expected.column << ": glyph " << int(cell.glyph)
        << ", fg " << int(cell.fg) << ", bg " << int(cell.bg) << ", blink " << cell.blink;
  }
}

const std::string full_row(80, 'x');
const std::string row_79 = std::string(79, 'x');
constexpr Cell unpainted{};

// clang-format off
TEST(InterpretAnsi, GlyphsLinesAndTheWrapAtColumn80) {
  const InterpretCase cases[] = {
      {"nothing", "", {}, {}},
      {"glyphs in light grey on black", "AB", {"AB"}, {{0, 0, {'A', 7, 0, false}}}},
      {"CP437 glyphs are drawn", "\xB3\xCD\xDB", {"\xB3\xCD\xDB"}, {{0, 2, {0xDB, 7, 0, false}}}},
      {"CR LF", "AB\r\nC", {"AB", "C"}, {}},
      {"LF keeps the column", "AB\nC", {"AB", "  C"}, {}},
      {"CR overwrites", "ABC\rX", {"XBC"}, {}},
      {"empty lines in between count", "\r\n\r\nA", {"", "", "A"}, {{0, 0, unpainted}}},
      {"lines after the last glyph do not", "A\r\n\r\n", {"A"}, {}},
      // The 80th glyph leaves the cursor on its row; only the next glyph wraps.
      {"80 glyphs fill one row", full_row, {full_row}, {}},
      {"the 81st wraps", full_row + "y", {full_row, "y"}, {}},
      {"CR LF after 80 adds no empty row", full_row + "\r\ny", {full_row, "y"}, {}},
      {"LF after 80 stays in the last column", full_row + "\ny", {full_row, std::string(79, ' ') + "y"}, {}},
      {"81 glyphs then CR LF", full_row + "y\r\nz", {full_row, "y", "z"}, {}},
      // Controls other than CR, LF and ESC are ignored; DEL too.
      {"bell, backspace, tab", "A\x07\x08\tB", {"AB"}, {}},
      {"NUL and DEL", std::string("A\0B\x7F" "C", 5), {"ABC"}, {}},
  };
  for (const InterpretCase& c : cases) {
    check(c);
  }
}

TEST(InterpretAnsi, SelectGraphicRendition) {
  const InterpretCase cases[] = {
      {"the bulletin's switches", "\x1B[0;30;47mA\x1B[1;37;44mB", {"AB"},
       {{0, 0, {'A', 0, 7, false}}, {0, 1, {'B', 15, 1, false}}}},
      {"bright in either order", "\x1B[1;31mA\x1B[0m\x1B[31;1mB", {"AB"},
       {{0, 0, {'A', 12, 0, false}}, {0, 1, {'B', 12, 0, false}}}},
      {"bright black is dark grey", "\x1B[1;30mA", {"A"}, {{0, 0, {'A', 8, 0, false}}}},
      {"brown and yellow", "\x1B[0;33mA\x1B[1mB", {"AB"},
       {{0, 0, {'A', 6, 0, false}}, {0, 1, {'B', 14, 0, false}}}},
      {"ESC[m resets", "\x1B[1;32;45mA\x1B[mB", {"AB"},
       {{0, 0, {'A', 10, 5, false}}, {0, 1, {'B', 7, 0, false}}}},
      {"an empty parameter is 0", "\x1B[1;36;41m\x1B[;32mA", {"A"}, {{0, 0, {'A', 2, 0, false}}}},
      {"22 ends bright, 39 and 49 the defaults", "\x1B[1;31;44mA\x1B[22mB\x1B[39;49mC", {"ABC"},
       {{0, 0, {'A', 12, 1, false}}, {0, 1, {'B', 4, 1, false}}, {0, 2, {'C', 7, 0, false}}}},
      {"5 blinks, 25 stops", "\x1B[5;33mA\x1B[25mB\x1B[5m\x1B[0mC", {"ABC"},
       {{0, 0, {'A', 6, 0, true}}, {0, 1, {'B', 6, 0, false}}, {0, 2, {'C', 7, 0, false}}}},
      {"unknown numbers change nothing", "\x1B[34m\x1B[4;7;91;101mA", {"A"},
       {{0, 0, {'A', 1, 0, false}}}},
      {"colours stay across lines", "\x1B[42mA\r\nB", {"A", "B"}, {{1, 0, {'B', 7, 2, false}}}},
  };
  for (const InterpretCase& c : cases) {
    check(c);
  }
}

TEST(InterpretAnsi, EraseMoveAndClear) {
  const InterpretCase cases[] = {
      // ESC[K blanks to the end of the row in the current colours, from the cursor.
      {"erase in the current background", "ABCD\x1B[2D\rX\x1B[1;33;44m\x1B[K", {"X"},
       {{0, 1, {' ', 14, 1, false}}, {0, 79, {' ', 14, 1, false}}, {0, 0, {'X', 7, 0, false}}}},
      {"erase paints a row of its own", "\x1B[46m\x1B[K", {""},
       {{0, 0, {' ', 7, 3, false}}, {0, 79, {' ', 7, 3, false}}}},
      {"erase is not blink", "\x1B[5;46m\x1B[K", {""}, {{0, 5, {' ', 7, 3, false}}}},
      {"ESC[0K is ESC[K", "AB\rX\x1B[0K", {"X"}, {}},
      {"other erasures are ignored", "ABC\rX\x1B[1K\x1B[2K\x1B[J", {"XBC"}, {}},
      // A wrap that waits: the erase takes the last column, and the wrap still waits.
      {"erase after 80 glyphs", full_row + "\x1B[K", {row_79}, {{0, 79, {' ', 7, 0, false}}}},
      {"and the next glyph wraps", full_row + "\x1B[Ky", {row_79, "y"}, {}},
      // ESC[nC moves without painting.
      {"a move leaves cells unpainted", "\x1B[44mA\x1B[3CB", {"A   B"},
       {{0, 2, unpainted}, {0, 4, {'B', 7, 1, false}}}},
      {"none and 0 move one column", "A\x1B[CB\x1B[0CC", {"A B C"}, {}},
      {"a move stops at the last column", "\x1B[200CZ", {std::string(79, ' ') + "Z"}, {}},
      {"a move cancels a waiting wrap", full_row + "\x1B[2Cy", {row_79 + "y"}, {}},
      {"a move onto a row paints nothing", "A\r\n\x1B[5C", {"A"}, {}},
      {"a negative move is no sequence", "\x1B[-1CX", {"X"}, {}},
      // ESC[2J forgets every row and starts at the top left.
      {"clear screen", "AB\r\nCD\x1B[2JX", {"X"}, {}},
      {"ESC[2J then the header", "\x1B[2J\x1B[0;30;43m\x1B[K\r\n", {""}, {{0, 0, {' ', 0, 6, false}}}},
  };
  for (const InterpretCase& c : cases) {
    check(c);
  }
}

TEST(InterpretAnsi, OtherSequencesAreReadToTheirEnd) {
  const InterpretCase cases[] = {
      {"cursor up, down, back, home are ignored", "AB\x1B[1A\x1B[2B\x1B[1D\x1B[HC", {"ABC"}, {}},
      {"a private sequence", "\x1B[?25lA\x1B[?7h", {"A"}, {}},
      {"an intermediate byte", "\x1B[2 qA", {"A"}, {}},
      {"two-byte escapes", "\x1B" "7A\x1B(BB\x1B" "c", {"AB"}, {}},
      {"sub-parameters are not read as colours", "\x1B[38:5:1mA", {"A"}, {{0, 0, {'A', 7, 0, false}}}},
      {"an endless parameter", "\x1B[" + std::string(40, '9') + "mA", {"A"}, {}},
      // Cut short: the sequence ends, and the byte that cut it is read afresh.
      {"cut by a CP437 glyph", "\x1B[31\xB3", {"\xB3"}, {{0, 0, {0xB3, 7, 0, false}}}},
      {"cut by a line end", "A\x1B[3\r\nB", {"A", "B"}, {}},
      {"ESC ESC", "\x1B\x1B[31mA", {"A"}, {{0, 0, {'A', 4, 0, false}}}},
      {"cut by the end", "A\x1B[3", {"A"}, {}},
      {"a lone ESC at the end", "A\x1B", {"A"}, {}},
  };
  for (const InterpretCase& c : cases) {
    check(c);
  }
}
// clang-format on

// What the bulletins make of a caller's own escape: shown, never obeyed.
TEST(InterpretAnsi, ACallersEscapeIsShownAsText) {
  const CellGrid grid = interpret_ansi("\x1B[0;37;44m" + caller_text("EVIL\x1B[5mGUY"));
  EXPECT_EQ(row_picture(grid, 0), "EVIL?[5mGUY");
  EXPECT_FALSE(grid.at(0, 5).blink);
}

// The golden ANSI bulletin of the default settings, at the cells its rules
// fix: the title row's frame, words, name and shadow, and the table.
// The blocks of rows that interpret_ansi_rows gives, joined into one grid.
CellGrid joined_blocks(const std::string& bytes, int block_rows, int* blocks) {
  CellGrid joined;
  int next_row = 0;
  *blocks = 0;
  interpret_ansi_rows(bytes, block_rows, [&](const CellGrid& rows, int count) {
    EXPECT_GT(count, 0);
    EXPECT_LE(count, rows.rows());
    for (int row = 0; row < count; ++row) {
      for (int column = 0; column < CellGrid::columns; ++column) {
        joined.paint(next_row + row, column, rows.at(row, column));
      }
    }
    next_row += count;
    ++*blocks;
  });
  return joined;
}

// The page is written from the rows as they are read, a block at a time:
// whatever the bytes, and above all a clear that forgets the rows before
// it, the blocks must be the grid read whole.
TEST(InterpretAnsi, TheRowsInBlocksAreTheGridReadWhole) {
  std::vector<std::string> inputs = {
      "",
      "A",
      "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG",
      "A\r\nB\r\nC\r\n\x1B[2JD\r\nE",
      "A\r\nB\r\nC\r\nD\x1B[02JE\r\n\r\nF\r\n",
      "A\r\nB\r\nC\r\nD\x1B[0002JE\r\nF",
      // Not clears: these rows stay.
      "A\r\nB\r\nC\r\nD\x1B[20JE\r\nF\x1B[12JG\r\nH\x1B[2;JI\r\nJ\x1B[?2JK\x1B[ 2JL\r\n2J",
      // A clear cut short and begun again.
      "A\r\nB\r\nC\r\n\x1B[1\x1B[2JD\r\nE\r\nF",
      "A\r\nB\r\nC\r\n\x1B\x1B[2JD\r\nE\r\nF\r\nG\x1B[2J",
      // Rows passed and never painted, then painted below.
      "A\n\n\n\n\n\n\n\nB\n\n\n\n",
      "\x1B[2J\n\n\n\n\n\x1B[44m\x1B[K\n\n\n\n\nX",
      // Wraps, erases and moves across the blocks.
      std::string(400, 'w') + "\r\n\x1B[1;33;45mxy\x1B[K\n\x1B[5C\x1B[Kz" + std::string(170, 'v'),
  };
  for (const test::GoldenBoard& board : test::golden_boards()) {
    inputs.push_back(test::golden_ansi(board));
  }
  // Bytes of every kind, the sequences and line ends most of all.
  const std::string alphabet = "\x1B\x1B\x1B[[[02J;;mKCC\r\n\n\n\r13457xy\xB3\x07";
  std::uint32_t seed = 12345;
  for (int input = 0; input < 200; ++input) {
    std::string bytes;
    const int size = 1 + input * 7;
    for (int i = 0; i < size; ++i) {
      seed = seed * 1664525 + 1013904223;
      bytes += alphabet[(seed >> 16) % alphabet.size()];
    }
    inputs.push_back(bytes);
  }
  for (const std::string& bytes : inputs) {
    const CellGrid whole = interpret_ansi(bytes);
    for (const int block_rows : {1, 2, 3, 5, 256}) {
      SCOPED_TRACE("block of " + std::to_string(block_rows) + ": \"" + quoted(bytes) + "\"");
      int blocks = 0;
      EXPECT_EQ(joined_blocks(bytes, block_rows, &blocks), whole);
      if (block_rows == 1 && whole.rows() > 3 && bytes.find("2J") == std::string::npos &&
          bytes.find('\n') != std::string::npos) {
        // Given as read, not all at the end.
        EXPECT_GT(blocks, 1);
      }
    }
  }
}

TEST(InterpretAnsi, TheDefaultGoldenBulletin) {
  const test::GoldenBoard& board = test::golden_boards()[0];
  ASSERT_EQ(board.name, "l1_8bit");
  const CellGrid grid = interpret_ansi(test::golden_ansi(board));
  // Two empty lines, the title box's three rows, its shadow, two empty lines,
  // the table's head (3 rows), its rows, its foot, its shadow, two empty
  // lines; and the rows of the two users whose rows are wider than 80 columns
  // go on on a row of their own.
  const int users = static_cast<int>(test::golden_facts(board).users.size());
  ASSERT_EQ(users, 15);
  EXPECT_EQ(grid.rows(), 2 + 3 + 1 + 2 + 3 + users + 2 + 1 + 1 + 2);
  EXPECT_EQ(row_picture(grid, 18), "234 \xB3\xDB");
  EXPECT_EQ(grid.at(18, 5), (Cell{0xDB, 0, 3, false}));
  EXPECT_EQ(grid.at(18, 6), (Cell{' ', 0, 3, false}));
  // Title indent 13: the box spans columns 14 to 66 (0-based 13 to 65).
  EXPECT_EQ(grid.at(3, 13), (Cell{0xB3, 0, 7, false}));  // frame, black on light grey
  EXPECT_EQ(grid.at(3, 15), (Cell{'N', 1, 7, false}));   // the words in blue
  EXPECT_EQ(grid.at(3, 33), (Cell{'U', 14, 7, false}));  // "Unknown BBS" in yellow
  EXPECT_EQ(grid.at(3, 66), (Cell{0xDB, 0, 3, false}));  // the shadow block, on cyan
  EXPECT_EQ(grid.at(3, 67), (Cell{' ', 0, 3, false}));   // the rest of the line is cyan
  EXPECT_EQ(grid.at(0, 0), (Cell{' ', 0, 3, false}));
  // The shadow under the box: five columns in, L half blocks, under the block.
  EXPECT_EQ(grid.at(5, 17), (Cell{' ', 0, 3, false}));
  EXPECT_EQ(grid.at(5, 18), (Cell{0xDF, 0, 3, false}));
  EXPECT_EQ(grid.at(5, 66), (Cell{0xDF, 0, 3, false}));
  EXPECT_EQ(grid.at(5, 67), (Cell{' ', 0, 3, false}));
  // The table: columns 3 to 78, its shadow block in column 79.
  EXPECT_EQ(grid.at(8, 1), (Cell{' ', 0, 3, false}));
  EXPECT_EQ(grid.at(8, 2), (Cell{0xD5, 0, 7, false}));
  EXPECT_EQ(grid.at(10, 78), (Cell{0xDB, 0, 3, false}));
}

}  // namespace
}  // namespace zam::bulletin
