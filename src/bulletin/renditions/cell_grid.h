// What a caller's ANSI terminal shows of a bulletin: cells 80 columns wide
// and as many rows as the bulletin paints.  The renditions draw from it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zam::bulletin {

// One character cell.  fg is a PC colour 0-15 (bright as +8), bg one of the
// eight dark ones 0-7; blink makes the glyph, not the background, blink.
// A cell nothing painted holds a blank in light grey on black.
struct Cell {
  std::uint8_t glyph = ' ';  // CP437
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool blink = false;
  bool operator==(const Cell&) const = default;
};

class CellGrid {
 public:
  static constexpr int columns = 80;

  // Rows up to the last one painted; rows between hold unpainted cells.
  int rows() const {
    return static_cast<int>(cells_.size()) / columns;
  }
  // The cell at a 0-based row and column; outside the grid, an unpainted
  // cell.
  Cell at(int row, int column) const;
  // Puts cell at a 0-based row and column, growing the grid to hold the row.
  // A column outside 0-79 or a negative row paints nothing.
  void paint(int row, int column, const Cell& cell);
  // The 80 cells of a 0-based row (non-negative), for painting a row at a
  // time: the grid grows to hold it.  Valid until the grid grows again.
  Cell* row_cells(int row) {
    const std::size_t start = static_cast<std::size_t>(row) * columns;
    return start < cells_.size() ? cells_.data() + start : grow_to(start + columns);
  }
  // The 80 cells of a row of the grid (0 to rows() - 1).
  const Cell* row_cells(int row) const {
    return cells_.data() + static_cast<std::size_t>(row) * columns;
  }
  // Room for this many rows without growing again; no row is added.
  void reserve_rows(int rows) {
    cells_.reserve(static_cast<std::size_t>(rows < 0 ? 0 : rows) * columns);
  }
  // Forgets the first count rows; the others move up.
  void forget_first_rows(int count) {
    const std::size_t cells = static_cast<std::size_t>(count < 0 ? 0 : count) * columns;
    cells_.erase(cells_.begin(),
                 cells_.begin() + static_cast<std::ptrdiff_t>(std::min(cells, cells_.size())));
  }
  // Forgets every row.
  void clear() {
    cells_.clear();
  }
  bool operator==(const CellGrid&) const = default;

 private:
  // Grows the grid to this many cells and gives the last row's first.
  Cell* grow_to(std::size_t cells);

  std::vector<Cell> cells_;  // row by row
};

}  // namespace zam::bulletin
