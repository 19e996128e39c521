/*
 * Compares the screen with a remembered copy of the device; changes only reports, so mark_shown
 * must follow once the runs are drawn, or they are reported again.
 */
#include "platform/backend/damage_map.h"

namespace zam::platform {

// Positions count from 1, the arrays from 0; rows and cols must not exceed screen_rows and
// screen_cols.
void DamageMap::changes(const Console& screen,
                        int rows,
                        int cols,
                        std::vector<ChangedRun>& runs) const {
  runs.clear();
  for (int row = 1; row <= rows; ++row) {
    bool in_run = false;
    for (int col = 1; col <= cols; ++col) {
      const Cell cell = screen.cell(col, row);
      // A matching cell ends the run: changes in columns 3, 4 and 7 give runs at 3 and 7.
      if (known_[row - 1][col - 1] && shown_[row - 1][col - 1] == cell) {
        in_run = false;
        continue;
      }
      if (!in_run) {
        runs.push_back(ChangedRun{row, col, {}});
        in_run = true;
      }
      runs.back().cells.push_back(cell);
    }
  }
}

void DamageMap::mark_shown(const std::vector<ChangedRun>& runs) {
  for (const ChangedRun& run : runs) {
    for (std::size_t i = 0; i < run.cells.size(); ++i) {
      const int col = run.col + static_cast<int>(i);
      shown_[run.row - 1][col - 1] = run.cells[i];
      known_[run.row - 1][col - 1] = true;
    }
  }
}

void DamageMap::forget() {
  for (auto& row : known_) {
    for (bool& cell_known : row) {
      cell_known = false;
    }
  }
}

// Positions off the grid are ignored.
void DamageMap::forget_cell(int col, int row) {
  if (col >= 1 && col <= screen_cols && row >= 1 && row <= screen_rows) {
    known_[row - 1][col - 1] = false;
  }
}

}  // namespace zam::platform
