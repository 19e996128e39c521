// Screens to draw over: one where every cell differs from its neighbours, so
// that a test can tell a cell that was drawn from one that was left alone, and
// one of dots, which shows the same in a picture.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "platform/console/console.h"

namespace zam::textwin::testing {

// Never attribute 7, which the dim shadow uses, and never a blank.
inline platform::Cell pattern_cell(int col, int row) {
  return {static_cast<std::uint8_t>('a' + (col * 7 + row * 3) % 26),
          static_cast<std::uint8_t>(0x20 | ((col + row) % 16))};
}

inline void paint_pattern() {
  platform::Console& con = platform::console();
  for (int row = 1; row <= platform::screen_rows; ++row) {
    for (int col = 1; col <= platform::screen_cols; ++col) {
      con.set_cell(col, row, pattern_cell(col, row));
    }
  }
}

// Never attribute 7, which the dim shadow uses.
inline constexpr std::uint8_t dots_attr = 0x03;

// Every cell a dot in cyan on black.
inline void paint_dots() {
  platform::Console& con = platform::console();
  for (int row = 1; row <= platform::screen_rows; ++row) {
    for (int col = 1; col <= platform::screen_cols; ++col) {
      con.set_cell(col, row, {'.', dots_attr});
    }
  }
}

inline std::string describe(const platform::Cell& cell) {
  std::ostringstream out;
  out << "ch 0x" << std::hex << int{cell.ch} << " attr 0x" << int{cell.attr};
  return out.str();
}

}  // namespace zam::textwin::testing
