// The canonical ANSI stream: every cell painted, nothing but SGR and glyphs.
#include "bulletin/renditions/canonical_ansi.h"

#include <gtest/gtest.h>

#include <string>

#include "bulletin/renditions/ansi_interpreter.h"
#include "golden_boards.h"

namespace zam::bulletin {
namespace {

TEST(CanonicalAnsi, TheBytesOfASmallGrid) {
  CellGrid grid;
  grid.paint(0, 0, Cell{'A', 15, 1, false});
  grid.paint(0, 1, Cell{'B', 15, 1, false});
  grid.paint(1, 0, Cell{0xDB, 4, 6, true});
  grid.paint(1, 1, Cell{0x07, 8, 0, false});
  EXPECT_EQ(canonical_ansi(grid), "\x1B[0;1;37;44mAB\x1B[0;37;40m" + std::string(78, ' ') +
                                      "\x1B[0;5;31;43m\xDB\x1B[0;1;30;40m \x1B[0;37;40m" +
                                      std::string(78, ' ') + "\x1B[0m");
  EXPECT_EQ(canonical_ansi(CellGrid{}), "\x1B[0m");
}

// Read back by the interpreter, each golden bulletin's stream is its grid;
// and it holds no erase, no move and no line end, only 80 glyphs a row.
TEST(CanonicalAnsi, EveryGoldenBulletinReadsBackAsItsGrid) {
  for (const test::GoldenBoard& board : test::golden_boards()) {
    SCOPED_TRACE(board.name);
    const CellGrid grid = interpret_ansi(test::golden_ansi(board));
    const std::string stream = canonical_ansi(grid);
    EXPECT_TRUE(interpret_ansi(stream) == grid);
    std::size_t glyphs = 0;
    for (std::size_t at = 0; at < stream.size(); ++at) {
      if (stream[at] == '\x1B') {
        const std::size_t end = stream.find_first_not_of("0123456789;", at + 2);
        ASSERT_EQ(stream[at + 1], '[');
        ASSERT_EQ(stream[end], 'm') << "a sequence other than SGR at " << at;
        at = end;
      } else {
        EXPECT_NE(stream[at], '\r');
        EXPECT_NE(stream[at], '\n');
        ++glyphs;
      }
    }
    EXPECT_EQ(glyphs, static_cast<std::size_t>(grid.rows()) * CellGrid::columns);
  }
}

}  // namespace
}  // namespace zam::bulletin
