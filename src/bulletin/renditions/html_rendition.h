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

// The same page in pieces, for writing it a part at a time: the start (up to
// the <pre>'s opening tag), the lines of the art's rows from first_row up to
// end_row (each row after the first one on a new line), and the end (the
// rest, from the <pre>'s closing tag).  Joined, all the rows in order give
// html_rendition's bytes.
std::string html_page_start(const ListFacts& facts);
void append_html_art(std::string& out, const CellGrid& grid, int first_row, int end_row);
std::string html_page_end(const ListFacts& facts);

}  // namespace zam::bulletin
