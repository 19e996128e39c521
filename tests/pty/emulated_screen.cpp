/*
 * Wraps libvterm so that tests can check what a terminal would show. Program output enters through
 * write(), libvterm parses it, and its callbacks fill the scrollback, the bell count and the
 * cursor visibility while the write is still running. Readers then go through cell(), which turns
 * one libvterm cell into a ScreenCell; row_text() and screen() are built on it. Positions are
 * 1-based outside and 0-based inside libvterm, and colours are kept in ANSI order until pc_fg() or
 * pc_bg() converts them.
 */
#include "emulated_screen.h"

#include <vterm.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/console/cp437.h"

namespace zam::test {

namespace {

// The size of cp picks one to four bytes: U+2554 is below 0x10000 and gives E2 95 94.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A cell can hold a base character with combining marks, so the text may be several code points.
// An empty cell must give a blank, not an empty string, or row_text() would lose columns.
std::string cell_text(const VTermScreenCell& c) {
  if (c.chars[0] == 0) {
    return " ";
  }
  std::string text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) {
    append_utf8(text, c.chars[i]);
  }
  return text;
}

// ANSI order (red first) to PC order (blue first); the same swap both ways.
constexpr int swap_red_blue[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int colour_index(const VTermColor& colour, bool& is_default, int fallback) {
  is_default = false;
  // The default flag sits beside the colour's type, so it is tested first; otherwise a default
  // colour would be read as an index or fall through to -1.
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    is_default = true;
    return fallback;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    return colour.indexed.idx;
  }
  return -1;  // an RGB colour: not something our programs send
}

}  // namespace

struct ScreenCallbacks {
  static int pushline(int cols, const VTermScreenCell* cells, void* user) {
    auto* self = static_cast<EmulatedScreen*>(user);
    std::string line;
    for (int i = 0; i < cols; ++i) {
      line += cell_text(cells[i]);
    }
    while (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
    self->scrollback_.push_back(line);
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<EmulatedScreen*>(user)->bells_;
    return 1;
  }
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<EmulatedScreen*>(user)->cursor_visible_ = value->boolean != 0;
    }
    return 1;
  }
  static void output(const char* bytes, size_t size, void* user) {
    auto* self = static_cast<EmulatedScreen*>(user);
    // Without a sink the answers are dropped.
    if (self->answer_sink_) {
      self->answer_sink_(std::string_view(bytes, size));
    }
  }
};

int ScreenCell::pc_fg() const {
  if (fg < 0) {
    return -1;
  }
  // Bold and a bright index do not add up: index 3 with bold gives 6 + 8 = 14, and index 11 gives
  // 14 with or without bold.
  const int bright = (fg >= 8 || bold) ? 8 : 0;
  return swap_red_blue[fg & 7] + bright;
}

int ScreenCell::pc_bg() const {
  if (bg < 0) {
    return -1;
  }
  return swap_red_blue[bg & 7] + (bg >= 8 ? 8 : 0);
}

EmulatedScreen::EmulatedScreen(int cols, int rows) : cols_(cols), rows_(rows) {
  // libvterm takes rows before columns, the reverse of this class.
  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, ScreenCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer to this table, so it must outlive the constructor; the instance
  // travels separately as the user pointer.
  static const VTermScreenCallbacks callbacks = {
      nullptr,                       // damage
      nullptr,                       // moverect
      nullptr,                       // movecursor
      ScreenCallbacks::settermprop,  // settermprop
      ScreenCallbacks::bell,         // bell
      nullptr,                       // resize
      ScreenCallbacks::pushline,     // sb_pushline
      nullptr,                       // sb_popline
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  // The reset comes after the callbacks are set, so the properties it reports already reach
  // cursor_visible_.
  vterm_screen_reset(screen_, 1);
}

EmulatedScreen::~EmulatedScreen() {
  // This frees screen_ too, which belongs to vt_.
  vterm_free(vt_);
}

void EmulatedScreen::write(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void EmulatedScreen::resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  vterm_set_size(vt_, rows, cols);
}

void EmulatedScreen::set_answer_sink(std::function<void(std::string_view)> sink) {
  answer_sink_ = std::move(sink);
}

ScreenCell EmulatedScreen::cell(int col, int row) const {
  ScreenCell result;
  // Outside the terminal the default cell is returned: a blank in default colours. This lets
  // screen() read its full area even when the terminal is smaller.
  if (col < 1 || row < 1 || col > cols_ || row > rows_) {
    return result;
  }
  VTermScreenCell c{};
  VTermPos pos{};
  pos.row = row - 1;
  pos.col = col - 1;
  vterm_screen_get_cell(screen_, pos, &c);
  result.text = cell_text(c);
  result.fg = colour_index(c.fg, result.default_fg, 7);
  result.bg = colour_index(c.bg, result.default_bg, 0);
  result.bold = c.attrs.bold != 0;
  result.blink = c.attrs.blink != 0;
  result.underline = c.attrs.underline != 0;
  result.reverse = c.attrs.reverse != 0;
  return result;
}

std::string EmulatedScreen::row_text(int row) const {
  std::string text;
  for (int col = 1; col <= cols_; ++col) {
    text += cell(col, row).text;
  }
  return text;
}

Screen EmulatedScreen::screen() const {
  static const std::map<std::string, std::uint8_t> cp437_of = [] {
    std::map<std::string, std::uint8_t> glyphs;
    // Counting down lets the lowest byte win when several share a glyph, since later assignments
    // overwrite earlier ones. Byte 0 is left out.
    for (int ch = 255; ch >= 1; --ch) {
      glyphs[platform::cp437_glyph(static_cast<std::uint8_t>(ch))] = static_cast<std::uint8_t>(ch);
    }
    return glyphs;
  }();
  Screen out;
  for (int row = 1; row <= platform::screen_rows; ++row) {
    for (int col = 1; col <= platform::screen_cols; ++col) {
      const ScreenCell shown = cell(col, row);
      const auto found = cp437_of.find(shown.text);
      const std::uint8_t ch = found != cp437_of.end() ? found->second : '?';
      // The attribute byte holds the text colour in bits 0-3, the background in bits 4-6 and blink
      // in bit 7. Yellow (14) on red (4) gives 0x4E, and 0xCE when blinking. A bright background
      // loses its brightness, as bit 7 is taken by blink.
      const int attr = (shown.pc_fg() & 0x0F) | (shown.pc_bg() & 7) << 4 | (shown.blink ? 0x80 : 0);
      out.set_cell(col, row, {ch, static_cast<std::uint8_t>(attr)});
    }
  }
  out.cursor_col = cursor_col();
  out.cursor_row = cursor_row();
  out.cursor = cursor_visible_ ? platform::CursorShape::normal : platform::CursorShape::hidden;
  return out;
}

int EmulatedScreen::cursor_col() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int EmulatedScreen::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

}  // namespace zam::test
