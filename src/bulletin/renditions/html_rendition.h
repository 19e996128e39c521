// The list as a web page.
#pragma once

#include <string>

#include "bulletin/renditions/cell_grid.h"
#include "bulletin/renditions/list_facts.h"

namespace zam::bulletin {

// One self-contained HTML5 document in UTF-8, with no script and nothing
// fetched: the grid as a <pre> (hidden from screen readers), one line per
// row, each run of cells of the same colours a <span>, in the PC's sixteen
// colours, blinking by CSS unless the reader asks for reduced motion; then
// the same users as a table (name, from, first call, calls).  The title
// names the board.  Every text is escaped; the table shows names and places
// as the bulletins print them.
std::string html_rendition(const CellGrid& grid, const ListFacts& facts);

}  // namespace zam::bulletin
