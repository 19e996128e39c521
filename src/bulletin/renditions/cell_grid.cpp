#include "bulletin/renditions/cell_grid.h"

#include <cstddef>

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
  const std::size_t at = static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(column);
  if (at >= cells_.size()) {
    cells_.resize((static_cast<std::size_t>(row) + 1) * columns);
  }
  cells_[at] = cell;
}

}  // namespace zam::bulletin
