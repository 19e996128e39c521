// A screen where every cell differs from its neighbours, so that a test can
// tell a cell that was drawn from one that was left alone.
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

inline std::string describe(const platform::Cell& cell) {
  std::ostringstream out;
  out << "ch 0x" << std::hex << int{cell.ch} << " attr 0x" << int{cell.attr};
  return out.str();
}

// Cells of a screen area as a string of "ch attr" pairs, for whole-screen
// comparisons with a readable failure.
inline std::string screen_snapshot() {
  std::string out;
  const platform::Console& con = platform::console();
  for (int row = 1; row <= platform::screen_rows; ++row) {
    for (int col = 1; col <= platform::screen_cols; ++col) {
      const platform::Cell cell = con.cell(col, row);
      out.push_back(static_cast<char>(cell.ch));
      out.push_back(static_cast<char>(cell.attr));
    }
  }
  return out;
}

// The first cell where two snapshots differ, or "" when they are equal.
inline std::string first_difference(const std::string& got, const std::string& want) {
  for (std::size_t i = 0; i + 1 < got.size() && i + 1 < want.size(); i += 2) {
    if (got[i] != want[i] || got[i + 1] != want[i + 1]) {
      const std::size_t cell = i / 2;
      std::ostringstream out;
      out << "cell (" << cell % platform::screen_cols + 1 << "," << cell / platform::screen_cols + 1
          << "): got "
          << describe({static_cast<std::uint8_t>(got[i]), static_cast<std::uint8_t>(got[i + 1])})
          << ", want "
          << describe({static_cast<std::uint8_t>(want[i]), static_cast<std::uint8_t>(want[i + 1])});
      return out.str();
    }
  }
  return got.size() == want.size() ? "" : "sizes differ";
}

}  // namespace zam::textwin::testing
