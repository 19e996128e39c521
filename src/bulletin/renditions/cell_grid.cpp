/*
 * Reads outside the grid give a default cell, while painting below its last row grows one
 * row-major vector by whole rows.
 */
#include "bulletin/renditions/cell_grid.h"

namespace zam::bulletin {

Cell CellGrid::at(int row, int column) const {
  if (row < 0 || row >= rows() || column < 0 || column >= columns) {
    return Cell{};
  }
  return cells_[static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(column)];
}

void CellGrid::paint(int row, int column, const Cell& cell) {
  if (row < 0 || column < 0 || column >= columns) {
    return;
  }
  row_cells(row)[column] = cell;
}

Cell* CellGrid::grow_to(std::size_t cells) {
  // Rows skipped over become default cells too; growing to 400 cells returns cell 320, where row 4
  // starts.
  cells_.resize(cells);
  return cells_.data() + cells - columns;
}

}  // namespace zam::bulletin
