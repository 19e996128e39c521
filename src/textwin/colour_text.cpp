/*
 * Turns colour-coded text into character and attribute bytes in a window's image. window_printf
 * formats into a shared buffer and passes it to window_write, which measures the text with
 * counted_length, picks a starting column, then walks the text again to fill cells. Both walks use
 * the same tests for codes and dropped characters. The image changes first; a shown window's row
 * then goes to the console.
 */
#include "textwin/colour_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/console/console.h"
#include "textwin/text_window.h"

namespace zam::textwin {

namespace {

// Code letters in colour order: the small letters the dark colours, the
// capitals the bright ones.
constexpr char code_letters[] = "kbgcrmnwKBGCRMYW";

// Shared by every window, as the callers' formats stay far below it.
char format_buffer[4096];

}  // namespace

int colour_code_colour(char letter) {
  // strchr also finds the terminating NUL, so without this test '\0' would give colour 16.
  if (letter == '\0') {
    return -1;
  }
  const char* found = std::strchr(code_letters, letter);
  return found == nullptr ? -1 : static_cast<int>(found - code_letters);
}

bool colour_code_at(const char* text) {
  return text[0] == '/' && text[1] == '/' && colour_code_colour(text[2]) >= 0;
}

bool is_dropped_control(char ch) {
  return ch == '\n' || ch == '\r' || ch == '\a' || ch == '\b';
}

int counted_length(const char* text, int limit) {
  if (text == nullptr || text[0] == '\0') {
    return 0;
  }
  int counted = 0;
  // Starting at the second character, "ab//Wc" counts 2: b and c.
  const char* p = text + 1;
  while (*p != '\0' && counted < limit) {
    if (is_dropped_control(*p)) {
      ++p;
    } else if (colour_code_at(p)) {
      p += 3;
    } else {
      ++counted;
      ++p;
    }
  }
  return counted;
}

void window_write(TextWindow& window,
                  std::int16_t x,
                  std::int16_t y,
                  std::int16_t background,
                  std::int16_t text_colour,
                  const char* text) {
  if (!window.has_buffers() || text == nullptr) {
    return;
  }
  mono_colours(window, background, text_colour);
  const int interior_width = window.proper_right() - window.left - 1;
  if (y < 0 || y > window.proper_bottom() - window.top) {
    return;
  }
  const int counted = counted_length(text, interior_width);

  int col = 0;  // within the interior, 1 = first interior column
  if (x == place_bar) {
    col = 1;
  } else if (x == place_centre) {
    // With 8 interior columns "Hello" counts 4, so col is 7 / 2 - 4 / 2 + 1 = 2 and the text fills
    // columns 2 to 6.
    col = std::max(1, (interior_width - 1) / 2 - counted / 2 + 1);
  } else if (x >= 0) {
    col = x + 1;
  } else {
    return;
  }

  // Interior column col of the row is area column col, as the area starts at
  // the window's left frame.
  std::uint8_t* row = window.image.get() + 2 * static_cast<std::size_t>(y) *
                                               static_cast<std::size_t>(window.area_width());
  std::int16_t colour = text_colour;
  auto put = [&](char ch) {
    std::uint8_t* cell = row + 2 * col;
    cell[0] = static_cast<std::uint8_t>(ch);
    cell[1] = static_cast<std::uint8_t>(colour + 16 * (background & 7));
    ++col;
  };
  for (const char* p = text; *p != '\0' && col <= interior_width;) {
    if (is_dropped_control(*p)) {
      ++p;
    } else if (colour_code_at(p)) {
      colour = static_cast<std::int16_t>(colour_code_colour(p[2]));
      // The code's raw colour needs its own monochrome mapping; background is already mapped and
      // comes out the same.
      mono_colours(window, background, colour);
      p += 3;
    } else {
      put(*p);
      ++p;
    }
  }
  if (x == place_bar) {
    // "Hello" takes counted + 1 = 5 cells, so 8 columns leave 8 - 1 - 4 = 3 blanks, in the last
    // colour set.
    for (int blanks = interior_width - 1 - counted; blanks > 0 && col <= interior_width; --blanks) {
      put(' ');
    }
  }

  if (window.shown == 1) {
    // The row spans the whole area width, shadow cells included, and so matches this one-row
    // rectangle.
    const int screen_row = window.top + y;
    platform::console().restore_rect(window.left, screen_row, window.right, screen_row, row);
  }
}

void window_printf(TextWindow& window,
                   std::int16_t x,
                   std::int16_t y,
                   std::int16_t background,
                   std::int16_t text_colour,
                   const char* format,
                   ...) {
  std::va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(format_buffer, sizeof format_buffer, format, args);
  va_end(args);
  // After a failed format the buffer's contents can't be relied on, so an empty text is written.
  if (length < 0) {
    format_buffer[0] = '\0';
  }
  window_write(window, x, y, background, text_colour, format_buffer);
}

}  // namespace zam::textwin
