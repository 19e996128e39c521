// Which cells of the screen differ from what a device last showed, as runs along each row.  The
// map decides what changed; each device's writer decides how to say it (ANSI bytes, console cell
// runs).
#pragma once

#include <vector>

#include "platform/console/console.h"

namespace zam::platform {

// One row's stretch of cells that differ from what the device shows.
struct ChangedRun {
  int row = 1;
  int col = 1;  // of the first cell
  std::vector<Cell> cells;
};

// Where a frame leaves the cursor, and whether it shows.
struct FrameCursor {
  int col = 1;
  int row = 1;
  bool visible = false;
};

class DamageMap {
 public:
  // The runs of the top-left rows x cols of the screen that differ from what the device shows,
  // row by row and left to right; a cell the device is not known to show counts as changed.
  // runs is replaced.
  void changes(const Console& screen, int rows, int cols, std::vector<ChangedRun>& runs) const;
  // The device now shows the runs.
  void mark_shown(const std::vector<ChangedRun>& runs);
  // Nothing the device shows is known any more: it was cleared, resized or lent to a child.
  void forget();
  // The device's cell at (col, row) is not known any more.
  void forget_cell(int col, int row);

 private:
  Cell shown_[screen_rows][screen_cols]{};
  bool known_[screen_rows][screen_cols]{};
};

}  // namespace zam::platform
