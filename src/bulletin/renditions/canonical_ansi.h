// The grid as ANSI for readers that know less of ANSI than a terminal.
#pragma once

#include <string>

#include "bulletin/renditions/cell_grid.h"

namespace zam::bulletin {

// CP437 bytes that paint every cell of every row, 80 glyphs a row, with
// nothing else but SGR sequences (a full one wherever the colours change) and
// a reset at the end: no erase, no cursor move, and no line end, since each
// row's 80th glyph takes the next one to the next row.  That holds for a
// reader that wraps at once, as libansilove does, and for one that wraps
// when the next glyph comes, as interpret_ansi does: both read back this
// grid.
std::string canonical_ansi(const CellGrid& grid);

}  // namespace zam::bulletin
