#include "platform/console/console.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zam::platform {

namespace {

// The bytes that output() treats as controls rather than glyphs.
bool is_control(std::uint8_t ch) {
  constexpr unsigned controls = (1u << '\n') | (1u << '\r') | (1u << 0x07) | (1u << 0x08);
  return ch < 16 && ((controls >> ch) & 1u) != 0;
}

// Fills count cells from first with one cell, four cells to a store, the last
// store ending the run over the one before it: the examining window clears
// its name row for every record of a run, and a run of any length then costs
// the same few steps.
void fill_cells(Cell* first, std::size_t count, Cell value) {
  static_assert(sizeof(Cell) == 2, "a cell is two bytes");
  const Cell four[4] = {value, value, value, value};
  std::uint64_t pattern = 0;
  std::memcpy(&pattern, four, sizeof pattern);
  if (count < 4) {
    for (std::size_t i = 0; i < count; ++i) {
      first[i] = value;
    }
    return;
  }
  for (std::size_t i = 0; i + 4 < count; i += 4) {
    std::memcpy(static_cast<void*>(first + i), &pattern, sizeof pattern);
  }
  std::memcpy(static_cast<void*>(first + count - 4), &pattern, sizeof pattern);
}

bool rect_on_screen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= screen_cols && bottom <= screen_rows && left <= right &&
         top <= bottom;
}

// Whether any of the eight bytes of a word is below 16, where the controls
// lie (exact for the word as a whole, whatever the byte order).
bool has_byte_below_16(std::uint64_t word) {
  return ((word - 0x1010101010101010u) & ~word & 0x8080808080808080u) != 0;
}

// Four bytes of a word, each in the low byte of its own 16-bit lane.
std::uint64_t spread_bytes(std::uint64_t four) {
  four = (four | (four << 16)) & 0x0000FFFF0000FFFFu;
  return (four | (four << 8)) & 0x00FF00FF00FF00FFu;
}

// Stores the glyphs of text[0, count) into count cells with one attribute.
// Eight at a time as whole words when the bytes are in memory order (each
// cell is its character then its attribute), the last eight ending the run
// over the ones before; shorter runs, and other byte orders, one by one.
void store_glyphs(Cell* cell, const char* text, std::size_t count, std::uint8_t attr) {
  if constexpr (std::endian::native == std::endian::little) {
    if (count >= 8) {
      const std::uint64_t attrs = 0x0100010001000100u * attr;
      const auto store8 = [&](std::size_t i) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, text + i, sizeof eight);
        const std::uint64_t low = spread_bytes(eight & 0xFFFFFFFFu) | attrs;
        const std::uint64_t high = spread_bytes(eight >> 32) | attrs;
        std::memcpy(static_cast<void*>(cell + i), &low, sizeof low);
        std::memcpy(static_cast<void*>(cell + i + 4), &high, sizeof high);
      };
      for (std::size_t i = 0; i + 8 < count; i += 8) {
        store8(i);
      }
      store8(count - 8);
      return;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    cell[i] = Cell{static_cast<std::uint8_t>(text[i]), attr};
  }
}

// How many of the bytes at text, at most `limit`, come before the first
// control.
std::size_t glyph_run(const char* text, std::size_t limit) {
  if (limit >= 8) {
    // Whole words, the last one ending at the limit, while none holds a byte
    // below 16: then every byte is a glyph.
    bool low_byte = false;
    for (std::size_t n = 0; n + 8 < limit && !low_byte; n += 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, text + n, sizeof eight);
      low_byte = has_byte_below_16(eight);
    }
    std::uint64_t last = 0;
    std::memcpy(&last, text + limit - 8, sizeof last);
    if (!low_byte && !has_byte_below_16(last)) {
      return limit;
    }
  }
  std::size_t n = 0;
  while (n < limit && !is_control(static_cast<std::uint8_t>(text[n]))) {
    ++n;
  }
  return n;
}

}  // namespace

Console::Console() {
  reset();
}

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
  video_mode_ = video_mode_colour;
  notify();
}

void Console::set_window(int left, int top, int right, int bottom) {
  if (!rect_on_screen(left, top, right, bottom)) {
    return;
  }
  window_ = Rect{left, top, right, bottom};
  cur_x_ = 1;
  cur_y_ = 1;
  notify();
}

void Console::set_text_colour(int colour) {
  attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (colour & 0x8F));
}

void Console::set_background(int colour) {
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
  if (first_col <= window_.right) {
    fill_cells(&cells_[screen_cursor_row() - 1][first_col - 1],
               static_cast<std::size_t>(window_.right - first_col + 1), blank);
  }
  notify();
}

void Console::scroll_window_up() {
  const int width = window_.right - window_.left + 1;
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
// Every name a bulletin run examines comes through here.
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
    const std::size_t room = static_cast<std::size_t>(width - cur_x_);
    const std::size_t run = glyph_run(text, std::min(static_cast<std::size_t>(end - text), room));
    store_glyphs(&cells_[screen_cursor_row() - 1][screen_cursor_col() - 1], text, run, attr_);
    cur_x_ += static_cast<int>(run);
    text += run;
  }
}

bool Console::row_replacement_fits(int x, std::string_view glyphs, int width) {
  const std::size_t n = glyphs.size();
  return x >= 1 && static_cast<std::size_t>(x) + n <= static_cast<std::size_t>(width) &&
         glyph_run(glyphs.data(), n) == n;
}

bool Console::replace_row(int x, std::string_view glyphs) {
  const int width = window_.right - window_.left + 1;
  const std::size_t n = glyphs.size();
  if (!row_replacement_fits(x, glyphs, width)) {
    return false;
  }
  Cell* const row = &cells_[screen_cursor_row() - 1][window_.left - 1];
  const Cell blank{' ', attr_};
  const auto before = static_cast<std::size_t>(x - 1);
  fill_cells(row, before, blank);
  store_glyphs(row + before, glyphs.data(), n, attr_);
  fill_cells(row + before + n, static_cast<std::size_t>(width) - before - n, blank);
  cur_x_ = x + static_cast<int>(n);
  notify();
  return true;
}

void Console::put_char(std::uint8_t ch) {
  output(ch);
  notify();
}

void Console::put_text(const char* text) {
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
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) {
    return;
  }
  put_text(buffer);
}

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
  if (batch_depth_ > 0) {
    batch_changed_ = true;
    return;
  }
  if (observer_ != nullptr) {
    observer_->console_changed();
  }
}

}  // namespace zam::platform
