#include "textwin/popup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/backend/end_process.h"
#include "platform/console/console.h"
#include "platform/process/exit_codes.h"
#include "textwin/frame_chars.h"

namespace zam::textwin {

namespace {

using platform::Console;

constexpr unsigned char full_block = 0xDB;

// One cell through the console's text output, so that the backend sees it as
// ordinary output.  The caller has made the whole screen the output window.
void put_screen_cell(Console& con, int col, int row, unsigned char ch) {
  if (col < 1 || col > con.screen_width() || row < 1 || row > con.screen_height()) {
    return;
  }
  con.go_to(col, row);
  con.put_char(ch);
}

}  // namespace

void popup_window(std::int16_t x1,
                  std::int16_t y1,
                  std::int16_t x2,
                  std::int16_t y2,
                  std::int16_t background,
                  std::int16_t text_colour,
                  std::int16_t frame,
                  std::int16_t shadow_colour) {
  Console& con = platform::console();
  const int left = std::max<int>(x1, 1);
  const int top = std::max<int>(y1, 1);
  const int right = std::min<int>(x2, con.screen_width());
  const int bottom = std::min<int>(y2, con.screen_height());
  if (left > right || top > bottom) {
    return;
  }
  const int width = right - left + 1;
  const int height = bottom - top + 1;

  // The row being drawn; allocated like the rest of the program's working
  // memory, so that its failure is reported the program's way.
  std::unique_ptr<char[]> row_buffer(new (std::nothrow) char[width + 1]);
  if (!row_buffer) {
    con.print("Error Mallocing\n");
    platform::end_process(exit_code::done);
  }

  con.set_window(left, top, right, bottom);
  con.set_background(background);
  con.set_text_colour(text_colour);
  con.go_to(1, 1);

  // Without wrapping, the last column of each row (and of the screen) keeps
  // the cursor in place, so nothing scrolls.
  con.set_wrap(false);
  for (int r = 1; r <= height; ++r) {
    const FrameRow edges = frame_row(frame, r, height);
    char* row = row_buffer.get();
    for (int c = 0; c < width; ++c) {
      row[c] = static_cast<char>(c == 0 ? edges.left : c == width - 1 ? edges.right : edges.middle);
    }
    row[width] = '\0';
    con.go_to(1, r);
    con.put_text(row);
  }

  if (shadow_colour != -1) {
    con.set_window(1, 1, con.screen_width(), con.screen_height());
    con.set_text_colour(shadow_colour);
    const int first_row = top + std::max(1, (bottom - top) / 5);
    for (int row = first_row; row <= bottom + 1; ++row) {
      put_screen_cell(con, right + 1, row, full_block);
      put_screen_cell(con, right + 2, row, full_block);
    }
    // Three twentieths of the width, one less on a multiple of 20 (the -1).
    const int offset = std::max(2, (3 * (right - left) - 1) / 20);
    for (int col = left + offset; col <= right + 2; ++col) {
      put_screen_cell(con, col, bottom + 1, full_block);
    }
  }

  const bool framed = (frame == 1 || frame == 2) && width > 2 && height > 2;
  if (framed) {
    con.set_window(left + 1, top + 1, right - 1, bottom - 1);
  } else {
    con.set_window(left, top, right, bottom);
  }
  con.set_background(background);
  con.set_text_colour(text_colour);
  con.go_to(1, 1);
  con.set_wrap(true);
}

namespace {

// How much of text centred_line writes: its first `size` bytes, of which
// `counted` take room.  The text ends at a NUL or after max_size bytes, all
// of which may be read.
struct CentredSpan {
  std::size_t size = 0;
  int counted = 0;
};

// Whether any of the size bytes at text (eight or more) is below 14, looked
// at in whole words, the last one ending with the text.
bool has_byte_below_14(const char* text, std::size_t size) {
  const auto below_14 = [](const char* at) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, at, sizeof eight);
    return ((eight - 0x0E0E0E0E0E0E0E0Eu) & ~eight & 0x8080808080808080u) != 0;
  };
  for (std::size_t i = 0; i + 8 < size; i += 8) {
    if (below_14(text + i)) {
      return true;
    }
  }
  return below_14(text + size - 8);
}

CentredSpan centred_span(const char* text, std::size_t max_size, int width) {
  CentredSpan span;
  if (text == nullptr || max_size == 0 || text[0] == '\0') {
    return span;
  }
  // A text of nine characters or more with none after the first below 14,
  // where NUL and the characters that take no room lie, is checked in whole
  // words, the last one ending with the text: then every character counts
  // until the width is reached.  The name of every record a run examines is
  // measured here.
  if (max_size >= 9 && !has_byte_below_14(text + 1, max_size - 1)) {
    span.size =
        max_size < static_cast<std::size_t>(width) ? max_size : static_cast<std::size_t>(width);
    span.counted = static_cast<int>(span.size) - 1;
    return span;
  }
  std::size_t end = 1;
  int counted = 0;
  for (; end < max_size; ++end) {
    const auto ch = static_cast<unsigned char>(text[end]);
    // NUL, line feed, carriage return and bell all lie below 14.
    if (ch < 14) {
      if (ch == '\0') {
        break;
      }
      if (ch == '\n' || ch == '\r' || ch == '\a') {
        continue;
      }
    }
    if (counted + 1 >= width) {
      break;
    }
    ++counted;
  }
  span.size = end;
  span.counted = counted;
  return span;
}

int centred_column(int width, const CentredSpan& line) {
  return (width - 1) / 2 - line.counted / 2 + 1;
}

// Runs once for every record a bulletin run examines, so it copies nothing
// (the kept part of the caller's text goes to the console as it is) and is
// one change for the backend.
void write_centred(const char* text, std::size_t max_size) {
  Console& con = platform::console();
  const Console::ChangeBatch one_change(con);
  const platform::Rect win = con.window();
  const int width = win.right - win.left + 1;
  const int row = con.cursor_y();
  const CentredSpan line = centred_span(text, max_size, width);
  const bool leading_lf = line.size > 0 && text[0] == '\n';
  const int target_row = leading_lf ? row + 1 : row;

  const int column = centred_column(width, line);
  // A line of glyphs alone, such as a name, in one pass.
  if (!leading_lf && con.replace_row(column, std::string_view(text, line.size))) {
    return;
  }
  // Below the window the move is ignored, and the clear then starts at the
  // cursor on the current row: that row scrolls away under the line feed.
  con.go_to(1, target_row);
  con.clear_to_eol();
  con.go_to(column, row);
  con.put_bytes(text, line.size);
}

}  // namespace

void centred_line(const char* text) {
  write_centred(text, text == nullptr ? 0 : std::strlen(text));
}

void centred_line(std::string_view text) {
  write_centred(text.data(), text.size());
}

// The test write_centred makes before replace_row, on the same span.
bool centred_line_keeps_to_its_row(std::string_view text, int width) {
  const CentredSpan line = centred_span(text.data(), text.size(), width);
  if (line.size > 0 && text[0] == '\n') {
    return false;
  }
  return Console::row_replacement_fits(centred_column(width, line), text.substr(0, line.size),
                                       width);
}

}  // namespace zam::textwin
