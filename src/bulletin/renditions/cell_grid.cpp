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

Cell* CellGrid::row_cells(int row) {
  const std::size_t start = static_cast<std::size_t>(row) * columns;
  if (start >= cells_.size()) {
    cells_.resize(start + columns);
  }
  return cells_.data() + start;
}

}  // namespace zam::bulletin
