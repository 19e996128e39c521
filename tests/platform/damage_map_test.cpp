#include "platform/backend/damage_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace zam::platform {
namespace {

// Where each run starts and how long it is: row, column, length.
std::vector<std::vector<int>> places(const std::vector<ChangedRun>& runs) {
  std::vector<std::vector<int>> out;
  for (const ChangedRun& run : runs) {
    out.push_back({run.row, run.col, static_cast<int>(run.cells.size())});
  }
  return out;
}

// A device that shows the blank screen, all of it known.
struct Shown {
  DamageMap map;
  Console screen;
  std::vector<ChangedRun> runs;

  Shown() {
    map.changes(screen, screen_rows, screen_cols, runs);
    map.mark_shown(runs);
  }
  std::vector<std::vector<int>> changes(int rows = screen_rows, int cols = screen_cols) {
    map.changes(screen, rows, cols, runs);
    return places(runs);
  }
};

TEST(DamageMap, NothingIsKnownAtFirst) {
  DamageMap map;
  Console screen;
  std::vector<ChangedRun> runs;
  map.changes(screen, screen_rows, screen_cols, runs);
  ASSERT_EQ(runs.size(), static_cast<std::size_t>(screen_rows));
  EXPECT_EQ(places(runs).front(), (std::vector<int>{1, 1, screen_cols}));
  EXPECT_EQ(places(runs).back(), (std::vector<int>{screen_rows, 1, screen_cols}));
  map.mark_shown(runs);
  map.changes(screen, screen_rows, screen_cols, runs);
  EXPECT_TRUE(runs.empty());
}

// Cells the device is not known to show are drawn with the changed ones; the rest are left.
TEST(DamageMap, UnknownCellsAndChangedCellsMakeTheRuns) {
  Shown t;
  t.map.forget_cell(79, 1);
  t.map.forget_cell(80, 1);
  t.screen.set_cell(1, 3, {'a', 0x07});
  t.screen.set_cell(2, 3, {'b', 0x07});
  t.screen.set_cell(4, 3, {'c', 0x1E});
  EXPECT_EQ(t.changes(), (std::vector<std::vector<int>>{{1, 79, 2}, {3, 1, 2}, {3, 4, 1}}));
  EXPECT_EQ(t.runs[1].cells[1], (Cell{'b', 0x07}));
  EXPECT_EQ(t.runs[2].cells[0], (Cell{'c', 0x1E}));
  // A colour alone is a change too.
  t.map.mark_shown(t.runs);
  t.screen.set_cell(4, 3, {'c', 0x1F});
  EXPECT_EQ(t.changes(), (std::vector<std::vector<int>>{{3, 4, 1}}));
  // A smaller device: only its part of the screen.
  EXPECT_TRUE(t.changes(2, 3).empty());
}

// What was shown and then changed back is no change; forgetting makes all of it one again.
TEST(DamageMap, ChangedBackAndForgotten) {
  Shown t;
  t.screen.set_cell(10, 5, {'x', 0x07});
  t.screen.set_cell(10, 5, {' ', 0x07});
  EXPECT_TRUE(t.changes().empty());
  t.map.forget();
  EXPECT_EQ(t.changes().size(), static_cast<std::size_t>(screen_rows));
}

}  // namespace
}  // namespace zam::platform
