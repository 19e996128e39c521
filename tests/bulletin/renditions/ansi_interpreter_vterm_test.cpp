// libvterm, a terminal emulator none of us wrote, as the judge of the grid:
// the UTF-8 rendition of each golden ANSI bulletin, written to an emulated
// terminal 80 columns wide and a row taller than the grid (so that the last
// line end scrolls nothing), must show every cell as the grid holds it.
//
// libvterm follows the VT100 as our interpreter does where the bulletins
// lean on it: ESC[K erases in the current colours (fg and bg; the grid's
// blank takes both), ESC[0C moves one column, the wrap waits for the next
// glyph, and ESC[K with a wrap waiting erases the last column (the long
// title's shadow block).  Where it differs, no golden bulletin goes: it
// obeys cursor moves other than ESC[nC; it prints the final byte of a
// malformed sequence such as "ESC[-1C" (a negative title indent), which the
// grid ignores whole; it reads 38 and 90-107 as colours; and its ESC[2J
// blanks the screen in the current background and leaves the cursor where
// it is, where the grid forgets its rows and starts again at the top left
// (the bulletins send it first, in the default colours, where both agree).
#include <gtest/gtest.h>

#include <string>

#include "bulletin/renditions/ansi_interpreter.h"
#include "bulletin/renditions/utf8_rendition.h"
#include "emulated_screen.h"
#include "golden_boards.h"
#include "platform/console/cp437.h"

namespace zam::bulletin {
namespace {

std::string describe(const Cell& cell) {
  return std::string("'") + platform::cp437_glyph(cell.glyph) + "' fg " + std::to_string(cell.fg) +
         " bg " + std::to_string(cell.bg) + (cell.blink ? " blink" : "");
}

std::string describe(const test::ScreenCell& cell) {
  return "'" + cell.text + "' fg " + std::to_string(cell.pc_fg()) + " bg " +
         std::to_string(cell.pc_bg()) + (cell.blink ? " blink" : "");
}

TEST(InterpretAnsiAgainstLibvterm, EveryCellOfEveryGoldenBulletin) {
  for (const test::GoldenBoard& board : test::golden_boards()) {
    SCOPED_TRACE(board.name);
    const std::string bulletin = test::golden_ansi(board);
    const CellGrid grid = interpret_ansi(bulletin);
    ASSERT_GT(grid.rows(), 20);
    test::EmulatedScreen screen(CellGrid::columns, grid.rows() + 1);
    screen.write(utf8_rendition(bulletin));
    EXPECT_TRUE(screen.scrollback().empty()) << "the terminal scrolled";
    int differences = 0;
    for (int row = 0; row < grid.rows(); ++row) {
      for (int column = 0; column < CellGrid::columns; ++column) {
        const Cell ours = grid.at(row, column);
        const test::ScreenCell theirs = screen.cell(column + 1, row + 1);
        const bool same = theirs.text == platform::cp437_glyph(ours.glyph) &&
                          theirs.pc_fg() == ours.fg && theirs.pc_bg() == ours.bg &&
                          theirs.blink == ours.blink;
        if (!same && ++differences <= 10) {
          ADD_FAILURE() << "row " << row << ", column " << column << ": grid " << describe(ours)
                        << ", libvterm " << describe(theirs);
        }
      }
    }
    EXPECT_EQ(differences, 0);
    // The row below the grid is the one the last line end went to: empty.
    EXPECT_EQ(screen.row_text(grid.rows() + 1), std::string(CellGrid::columns, ' '));
    EXPECT_EQ(screen.cursor_row(), grid.rows() + 1);
  }
}

}  // namespace
}  // namespace zam::bulletin
