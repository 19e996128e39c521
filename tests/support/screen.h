// The whole 80x25 screen at one moment, as its user sees it: the character and the colours of
// every cell, and the cursor.  A screen test compares the picture of the characters and then
// states the attributes of the few cells that matter.  Header-only, so that the Windows build
// of the tests can use it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/cp437.h"

namespace zam::test {

// Cells of one row, from col on, length of them, that all show the attribute attr.
struct AttrRun {
  int col = 1;
  int row = 1;
  int length = 1;
  std::uint8_t attr = 0x07;
};

// A letter that stands for an attribute in a picture of the attributes.
struct AttrLetter {
  char letter = '.';
  std::uint8_t attr = 0x07;
};

class Screen {
 public:
  // A blank screen in light grey on black.
  Screen() = default;

  static Screen of(const platform::Console& console) {
    Screen screen;
    for (int row = 1; row <= platform::screen_rows; ++row) {
      for (int col = 1; col <= platform::screen_cols; ++col) {
        screen.set_cell(col, row, console.cell(col, row));
      }
    }
    screen.cursor_col = console.screen_cursor_col();
    screen.cursor_row = console.screen_cursor_row();
    screen.cursor = console.cursor_shape();
    return screen;
  }
  // The screen of the console in use.
  static Screen capture() {
    return of(platform::console());
  }

  // A cell off the screen reads as a blank light grey one.
  platform::Cell cell(int col, int row) const {
    if (!on_screen(col, row)) {
      return {};
    }
    return cells_[index(col, row)];
  }
  void set_cell(int col, int row, platform::Cell cell) {
    if (on_screen(col, row)) {
      cells_[index(col, row)] = cell;
    }
  }

  // The CP437 bytes of a row from col, length cells, cut at the right edge.
  std::string text(int col, int row, int length) const {
    std::string out;
    for (int c = col; c < col + length && c <= platform::screen_cols; ++c) {
      out.push_back(static_cast<char>(cell(c, row).ch));
    }
    return out;
  }
  std::string row_text(int row) const {
    return text(1, row, platform::screen_cols);
  }

  // What the screen shows, in UTF-8: 25 lines, each ending in a line feed, with the blanks at
  // the end of each row cut.  A NUL shows as a blank.
  std::string picture() const {
    std::string out;
    for (int row = 1; row <= platform::screen_rows; ++row) {
      std::string line;
      std::size_t kept = 0;
      for (int col = 1; col <= platform::screen_cols; ++col) {
        const std::uint8_t ch = cell(col, row).ch;
        if (ch == ' ' || ch == 0x00) {
          line += ' ';
          continue;
        }
        platform::append_cp437_glyph(line, ch);
        kept = line.size();
      }
      line.resize(kept);
      out += line;
      out += '\n';
    }
    return out;
  }

  // Success when the picture is want, which may begin with a line feed of its own so that a raw
  // string can start on a line of its own; otherwise both pictures as they read, each row
  // numbered and the rows that differ marked with '>'.
  ::testing::AssertionResult shows(std::string_view want) const {
    return rows_show(1, platform::screen_rows, want);
  }
  // The same for the rows first_row to last_row alone.
  ::testing::AssertionResult rows_show(int first_row, int last_row, std::string_view want) const {
    return same_rows(picture(), first_row, last_row, want);
  }

  // The attributes of the whole screen as a picture: 25 lines of 80 letters, each cell the
  // letter of its attribute in the legend, or '.' for an attribute the legend does not name.
  std::string attr_picture(const std::vector<AttrLetter>& legend) const {
    std::string out;
    for (int row = 1; row <= platform::screen_rows; ++row) {
      for (int col = 1; col <= platform::screen_cols; ++col) {
        char letter = '.';
        for (const AttrLetter& entry : legend) {
          if (entry.attr == cell(col, row).attr) {
            letter = entry.letter;
            break;
          }
        }
        out += letter;
      }
      out += '\n';
    }
    return out;
  }
  // Success when the attribute picture is want; a failure shows both, as shows() does.
  ::testing::AssertionResult attrs_show(const std::vector<AttrLetter>& legend,
                                        std::string_view want) const {
    return same_rows(attr_picture(legend), 1, platform::screen_rows, want);
  }

  // Success when every cell of every run shows the run's attribute; otherwise a failure that
  // names each cell that does not, with the attribute it has.
  ::testing::AssertionResult has_attrs(const std::vector<AttrRun>& runs) const {
    std::ostringstream wrong;
    for (const AttrRun& run : runs) {
      for (int col = run.col; col < run.col + run.length; ++col) {
        const platform::Cell got = cell(col, run.row);
        if (got.attr != run.attr) {
          wrong << "\n  (" << col << "," << run.row << ") '" << glyph(got.ch) << "' is 0x"
                << std::hex << int{got.attr} << ", want 0x" << int{run.attr} << std::dec;
        }
      }
    }
    if (wrong.str().empty()) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "attributes differ:" << wrong.str();
  }

  const std::array<platform::Cell, platform::screen_cols * platform::screen_rows>& cells() const {
    return cells_;
  }

  bool operator==(const Screen&) const = default;

  int cursor_col = 1;
  int cursor_row = 1;
  platform::CursorShape cursor = platform::CursorShape::normal;

 private:
  static bool on_screen(int col, int row) {
    return col >= 1 && col <= platform::screen_cols && row >= 1 && row <= platform::screen_rows;
  }
  static std::size_t index(int col, int row) {
    return static_cast<std::size_t>((row - 1) * platform::screen_cols + col - 1);
  }
  // Rows first_row to last_row of a picture against want (which may begin with a line feed).
  static ::testing::AssertionResult same_rows(const std::string& picture,
                                              int first_row,
                                              int last_row,
                                              std::string_view want) {
    if (!want.empty() && want.front() == '\n') {
      want.remove_prefix(1);
    }
    const std::vector<std::string> all = lines(picture);
    const std::vector<std::string> got(all.begin() + first_row - 1, all.begin() + last_row);
    const std::vector<std::string> wanted = lines(want);
    if (got == wanted) {
      return ::testing::AssertionSuccess();
    }
    const std::size_t rows = std::max(got.size(), wanted.size());
    const auto row_of = [](const std::vector<std::string>& of, std::size_t i) {
      return i < of.size() ? of[i] : std::string();
    };
    std::ostringstream out;
    out << "the screen shows another picture";
    for (const bool of_got : {true, false}) {
      out << "\n" << (of_got ? "got" : "want") << ":";
      for (std::size_t i = 0; i < rows; ++i) {
        const bool same = row_of(got, i) == row_of(wanted, i);
        const std::size_t row = static_cast<std::size_t>(first_row) + i;
        out << "\n"
            << (same ? ' ' : '>') << (row < 10 ? " " : "") << row << "|"
            << row_of(of_got ? got : wanted, i);
      }
    }
    return ::testing::AssertionFailure() << out.str();
  }
  static std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      out.emplace_back(text.substr(0, end));
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return out;
  }
  static std::string glyph(std::uint8_t ch) {
    std::string out;
    platform::append_cp437_glyph(out, ch);
    return out;
  }

  std::array<platform::Cell, platform::screen_cols * platform::screen_rows> cells_{};
};

// What a failing check prints of a screen: its picture.
inline void PrintTo(const Screen& screen, std::ostream* out) {
  *out << "\n" << screen.picture();
}

// "" when the two screens show the same cells; otherwise the first cell where they differ, what it
// is on each and the picture of got.
inline std::string first_difference(const Screen& got, const Screen& want) {
  for (int row = 1; row <= platform::screen_rows; ++row) {
    for (int col = 1; col <= platform::screen_cols; ++col) {
      const platform::Cell a = got.cell(col, row);
      const platform::Cell b = want.cell(col, row);
      if (a != b) {
        std::ostringstream out;
        out << "cell (" << col << "," << row << "): got 0x" << std::hex << int{a.ch} << " attr 0x"
            << int{a.attr} << ", want 0x" << int{b.ch} << " attr 0x" << int{b.attr} << "\n"
            << got.picture();
        return out.str();
      }
    }
  }
  return "";
}

}  // namespace zam::test
