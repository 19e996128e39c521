/*
 * Draws text into an in-memory grid of character and attribute cells, clipped to a window. Text
 * calls pass through output() or output_bytes(), which turn the window-relative cursor into a
 * cell, store the byte with the current attribute, then advance, wrap or scroll. set_window() and
 * go_to() ignore positions outside their bounds, and the drawing code relies on that: it indexes
 * the grid without checks of its own. Changes to cells or cursor finish in notify(), which tells
 * the observer at once or, inside a batch, only records that something changed.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zam::platform {

namespace {

// The bytes that output() treats as controls rather than glyphs.
bool is_control(std::uint8_t ch) {
  // One bit per control code, bits 7, 8, 10 and 13, so one shift tests for all four.
  constexpr unsigned controls = (1u << '\n') | (1u << '\r') | (1u << 0x07) | (1u << 0x08);
  // The range test comes first because shifting a 32-bit value by 32 or more is undefined, and ch
  // can be up to 255.
  return ch < 16 && ((controls >> ch) & 1u) != 0;
}

// Fills count cells from first with one cell, four cells to a store: the
// examining window clears its name row for every record of a run.
void fill_cells(Cell* first, std::size_t count, Cell value) {
  // The stride of four cells per eight-byte store holds only for this size.
  static_assert(sizeof(Cell) == 2, "a cell is two bytes");
  const Cell four[4] = {value, value, value, value};
  std::uint64_t pattern = 0;
  std::memcpy(&pattern, four, sizeof pattern);
  std::size_t i = 0;
  // For count 10 this stores cells 0-3 and 4-7, and the loop after it writes 8 and 9.
  for (; i + 4 <= count; i += 4) {
    // memcpy rather than a 64-bit assignment, because a run may start at a cell that is not
    // aligned to eight bytes.
    std::memcpy(static_cast<void*>(first + i), &pattern, sizeof pattern);
  }
  for (; i < count; ++i) {
    first[i] = value;
  }
}

bool rect_on_screen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= screen_cols && bottom <= screen_rows && left <= right &&
         top <= bottom;
}

}  // namespace

Console::Console() {
  reset();
}

// The observer and any open batch are kept, so a reset is reported like any other change.
void Console::reset() {
  for (auto& row : cells_) {
    for (auto& c : row) {
      c = Cell{};
    }
  }
  window_ = Rect{};
  attr_ = 0x07;
  cur_x_ = 1;
  cur_y_ = 1;
  shape_ = CursorShape::normal;
  wrap_ = true;
  direct_video_ = true;
  video_mode_ = video_mode_colour;
  notify();
}

void Console::set_window(int left, int top, int right, int bottom) {
  if (!rect_on_screen(left, top, right, bottom)) {
    return;
  }
  // The cursor is relative to the window, so an old position could lie outside a smaller one;
  // homing it keeps it inside.
  window_ = Rect{left, top, right, bottom};
  cur_x_ = 1;
  cur_y_ = 1;
  notify();
}

void Console::set_text_colour(int colour) {
  // The old blink bit is dropped, so a colour without bit 7 stops blinking: 0x17 with colour 0x8E
  // gives 0x9E, and then colour 0x0E gives 0x1E.
  attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (colour & 0x8F));
}

void Console::set_background(int colour) {
  // Blink and text colour survive: 0x9E with background 4 gives 0xCE, and background 12 gives the
  // same, since only its low three bits count.
  attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4));
}

void Console::go_to(int x, int y) {
  const int width = window_.right - window_.left + 1;
  const int height = window_.bottom - window_.top + 1;
  if (x < 1 || y < 1 || x > width || y > height) {
    return;
  }
  cur_x_ = x;
  cur_y_ = y;
  notify();
}

void Console::set_cursor_shape(CursorShape shape) {
  shape_ = shape;
  notify();
}

void Console::clear_window() {
  const Cell blank{' ', attr_};
  const auto width = static_cast<std::size_t>(window_.right - window_.left + 1);
  for (int row = window_.top; row <= window_.bottom; ++row) {
    fill_cells(&cells_[row - 1][window_.left - 1], width, blank);
  }
  cur_x_ = 1;
  cur_y_ = 1;
  notify();
}

void Console::clear_to_eol() {
  const Cell blank{' ', attr_};
  const int first_col = screen_cursor_col();
  // The count below is converted to an unsigned type, so a start beyond the right edge would
  // become a huge fill.
  if (first_col <= window_.right) {
    fill_cells(&cells_[screen_cursor_row() - 1][first_col - 1],
               static_cast<std::size_t>(window_.right - first_col + 1), blank);
  }
  notify();
}

void Console::scroll_window_up() {
  const int width = window_.right - window_.left + 1;
  // Top to bottom, so that each row is read before it is overwritten. Rows are 1-based and the
  // array 0-based, hence cells_[row] is the row below. In a window one row high nothing is copied
  // and the row is just blanked.
  for (int row = window_.top; row < window_.bottom; ++row) {
    std::memcpy(&cells_[row - 1][window_.left - 1], &cells_[row][window_.left - 1],
                sizeof(Cell) * static_cast<std::size_t>(width));
  }
  fill_cells(&cells_[window_.bottom - 1][window_.left - 1], static_cast<std::size_t>(width),
             Cell{' ', attr_});
}

// The output step of one byte, without telling the observer.
void Console::output(std::uint8_t ch) {
  const int width = window_.right - window_.left + 1;
  const int height = window_.bottom - window_.top + 1;
  switch (ch) {
    case '\n':
      if (cur_y_ < height) {
        ++cur_y_;
      } else {
        scroll_window_up();
      }
      return;
    case '\r':
      cur_x_ = 1;
      return;
    case 0x07:
      // The bell goes straight to the observer, even while a batch holds back change notices.
      if (observer_ != nullptr) {
        observer_->console_bell();
      }
      return;
    case 0x08:
      if (cur_x_ > 1) {
        --cur_x_;
      }
      return;
    default:
      break;
  }
  // Stored before the cursor moves, so a glyph in the bottom right cell with wrapping on scrolls
  // the window at once. With wrapping off, later glyphs keep overwriting that last cell.
  cells_[screen_cursor_row() - 1][screen_cursor_col() - 1] = Cell{ch, attr_};
  if (cur_x_ < width) {
    ++cur_x_;
  } else if (wrap_) {
    cur_x_ = 1;
    if (cur_y_ < height) {
      ++cur_y_;
    } else {
      scroll_window_up();
    }
  }
}

// output() for each byte, with runs of glyphs that end before the window's
// last column stored straight into the row: there each glyph only takes its
// cell and moves the cursor one column right.  The last column, where
// wrapping and scrolling happen, and the controls go through output().
void Console::output_bytes(const char* text, std::size_t size) {
  const int width = window_.right - window_.left + 1;
  const char* const end = text + size;
  while (text < end) {
    const auto ch = static_cast<std::uint8_t>(*text);
    if (is_control(ch) || cur_x_ >= width) {
      output(ch);
      ++text;
      continue;
    }
    // Locals, not members, in the loop: a store of a byte may alias any
    // member, which would make the compiler reload them for every cell.
    const std::uint8_t attr = attr_;
    Cell* cell = &cells_[screen_cursor_row() - 1][screen_cursor_col() - 1];
    // The run stops short of the last column. In a window 80 wide with the cursor at 75, ten
    // glyphs give a run of five for columns 75 to 79; the sixth goes through output() at column 80
    // and wraps, and the other four start a new run on the next row.
    const char* const run_end =
        text + std::min<std::size_t>(static_cast<std::size_t>(end - text),
                                     static_cast<std::size_t>(width - cur_x_));
    const char* p = text;
    for (; p < run_end && !is_control(static_cast<std::uint8_t>(*p)); ++p) {
      cell->ch = static_cast<std::uint8_t>(*p);
      cell->attr = attr;
      ++cell;
    }
    cur_x_ += static_cast<int>(p - text);
    text = p;
  }
}

void Console::put_char(std::uint8_t ch) {
  output(ch);
  notify();
}

void Console::put_text(const char* text) {
  // Ends at the first NUL, whereas the overloads that take a size write NUL bytes as glyphs.
  output_bytes(text, std::strlen(text));
  notify();
}

void Console::put_text(const std::string& text) {
  output_bytes(text.data(), text.size());
  notify();
}

void Console::put_bytes(const char* text, std::size_t size) {
  output_bytes(text, size);
  notify();
}

void Console::print(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  vprint(format, args);
  va_end(args);
}

void Console::vprint(const char* format, std::va_list args) {
  // A screen holds 2000 cells; anything longer could only scroll past.
  char buffer[4096];
  // Output that does not fit is cut to 4095 bytes and still terminated, so only a negative result,
  // a formatting error, has to be dropped.
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) {
    return;
  }
  put_text(buffer);
}

// The buffer must hold two bytes per cell, 4000 for the whole screen; its size is not checked.
bool Console::save_rect(int left, int top, int right, int bottom, std::uint8_t* buffer) const {
  if (!rect_on_screen(left, top, right, bottom)) {
    return false;
  }
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      const Cell& c = cells_[row - 1][col - 1];
      *buffer++ = c.ch;
      *buffer++ = c.attr;
    }
  }
  return true;
}

bool Console::restore_rect(int left, int top, int right, int bottom, const std::uint8_t* buffer) {
  if (!rect_on_screen(left, top, right, bottom)) {
    return false;
  }
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      Cell& c = cells_[row - 1][col - 1];
      c.ch = *buffer++;
      c.attr = *buffer++;
    }
  }
  // One notice after the whole rectangle, not one per cell as set_cell() would give.
  notify();
  return true;
}

Cell Console::cell(int col, int row) const {
  if (col < 1 || row < 1 || col > screen_cols || row > screen_rows) {
    return Cell{};
  }
  return cells_[row - 1][col - 1];
}

void Console::set_cell(int col, int row, Cell cell) {
  if (col < 1 || row < 1 || col > screen_cols || row > screen_rows) {
    return;
  }
  cells_[row - 1][col - 1] = cell;
  notify();
}

std::string Console::row_text(int row) const {
  // A row off the screen yields these 80 blanks, so the length is the same for any argument.
  std::string text(screen_cols, ' ');
  if (row < 1 || row > screen_rows) {
    return text;
  }
  for (int col = 0; col < screen_cols; ++col) {
    text[static_cast<std::size_t>(col)] = static_cast<char>(cells_[row - 1][col].ch);
  }
  return text;
}

void Console::notify() {
  // Only the flag is set here; the observer hears of it when notify() runs again with no batch
  // open.
  if (batch_depth_ > 0) {
    batch_changed_ = true;
    return;
  }
  if (observer_ != nullptr) {
    observer_->console_changed();
  }
}

}  // namespace zam::platform
