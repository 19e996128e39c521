#include "bulletin/renditions/canonical_ansi.h"

#include <cstdint>

namespace zam::bulletin {

namespace {

// PC colour to its SGR digit: SGR numbers red first, the PC blue first.
constexpr char sgr_digit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

bool same_colours(const Cell& a, const Cell& b) {
  return a.fg == b.fg && a.bg == b.bg && a.blink == b.blink;
}

void append_sgr(std::string& out, const Cell& cell) {
  out += "\x1B[0;";
  if ((cell.fg & 8) != 0) {
    out += "1;";
  }
  if (cell.blink) {
    out += "5;";
  }
  out += '3';
  out += sgr_digit[cell.fg & 7];
  out += ";4";
  out += sgr_digit[cell.bg & 7];
  out += 'm';
}

}  // namespace

std::string canonical_ansi(const CellGrid& grid) {
  std::string out;
  out.reserve(static_cast<std::size_t>(grid.rows()) * CellGrid::columns * 2);
  Cell current;
  bool first = true;
  for (int row = 0; row < grid.rows(); ++row) {
    const Cell* cells = grid.row_cells(row);
    for (int column = 0; column < CellGrid::columns; ++column) {
      const Cell& cell = cells[column];
      if (first || !same_colours(current, cell)) {
        append_sgr(out, cell);
        current = cell;
        first = false;
      }
      // A control byte would act, not show; a grid read from bytes holds
      // none, and a blank stands in for one put there by hand.
      const bool control = cell.glyph < 0x20 || cell.glyph == 0x7F;
      out += control ? ' ' : static_cast<char>(cell.glyph);
    }
  }
  out += "\x1B[0m";
  return out;
}

}  // namespace zam::bulletin
