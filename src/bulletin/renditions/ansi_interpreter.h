// Reading a bulletin's bytes as a caller's ANSI terminal does.
#pragma once

#include <functional>
#include <string_view>

#include "bulletin/renditions/cell_grid.h"

namespace zam::bulletin {

// The grid that the CP437 bytes paint on a terminal 80 columns wide that
// never scrolls, starting at the top left in light grey on black:
// - SGR (ESC[...m): 0 resets, 1 and 22 set and clear bright, 5 and 25 blink,
//   30-37 and 40-47 the colours, 39 and 49 the default ones; others ignored;
// - ESC[2J forgets every row and puts the cursor at the top left;
// - ESC[K blanks from the cursor to the end of its row in the current colours;
// - ESC[nC moves n columns right (0 or none meaning 1), stopping at the last
//   column, and paints nothing;
// - CR goes to the row's first column, LF one row down in the same column;
// - a glyph in the last column leaves the cursor there, and the row wraps
//   only when the next glyph comes.  Meanwhile ESC[K blanks that last column
//   and the wrap still waits; a move, CR or LF cancels the wrap.
// Every other escape sequence is read to its end and ignored; a sequence cut
// short by a byte that cannot belong to it ends there, and that byte is read
// afresh.  Other controls (0x00-0x1F, 0x7F) are ignored; every other byte is
// drawn as its glyph.
CellGrid interpret_ansi(std::string_view bulletin_bytes);

// Is given the first count rows of rows, which it may not keep.
using AnsiRowSink = std::function<void(const CellGrid& rows, int count)>;

// The same grid's rows, in order, given to sink about block_rows at a time
// as soon as nothing that follows can change them, so that the whole grid
// is never held: the blocks joined are interpret_ansi's grid.
void interpret_ansi_rows(std::string_view bulletin_bytes, int block_rows, const AnsiRowSink& sink);

}  // namespace zam::bulletin
