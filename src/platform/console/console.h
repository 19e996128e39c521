// The text console: an in-memory 80x25 grid of CP437 cells with conio-like
// operations.  The model is pure; a Backend (backend.h) observes it and puts it
// on a terminal, or keeps it in memory.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zam::platform {

inline constexpr int screen_cols = 80;
inline constexpr int screen_rows = 25;

// Video modes as the BIOS reports them.
inline constexpr int video_mode_colour = 3;
inline constexpr int video_mode_mono = 7;

// One screen cell: a CP437 character byte and an attribute byte
// (bits 0-3 text colour, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape { normal, hidden };

// Rectangle in screen coordinates, 1-based and inclusive.
struct Rect {
  int left = 1;
  int top = 1;
  int right = screen_cols;
  int bottom = screen_rows;
  bool operator==(const Rect&) const = default;
};

// Told about changes so that a backend can flush frames and ring the bell.
class ConsoleObserver {
 public:
  virtual ~ConsoleObserver() = default;
  // Called once after every output operation that may have changed cells,
  // the cursor or its shape.  Must be cheap: it runs once per text written.
  virtual void console_changed() = 0;
  // A BEL byte was written.
  virtual void console_bell() = 0;
};

class Console {
 public:
  Console();

  // Back to the power-on state: blank screen in light grey on black, window the
  // whole screen, cursor at (1,1) and normal, wrapping on, video mode 3.
  void reset();

  void set_observer(ConsoleObserver* observer) {
    observer_ = observer;
  }

  // While a batch is open, the operations made through the console reach the
  // observer as one change, told when the outermost batch closes (and only
  // if one of them changed something).  Bells still ring as they are written.
  // For a few operations that draw one thing, such as a centred line, so
  // that a backend looks at its clock once for them.
  class ChangeBatch {
   public:
    explicit ChangeBatch(Console& console) : console_(console) {
      ++console_.batch_depth_;
    }
    ~ChangeBatch() {
      if (--console_.batch_depth_ == 0 && console_.batch_changed_) {
        console_.batch_changed_ = false;
        console_.notify();
      }
    }
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

   private:
    Console& console_;
  };

  // Output window, screen coordinates.  A rectangle that does not lie on the
  // screen, or whose corners are crossed, is ignored.  Moves the cursor to the
  // window's top-left cell.
  void set_window(int left, int top, int right, int bottom);
  Rect window() const {
    return window_;
  }

  // Text colour keeps bits 0-3 and the blink bit 7; background keeps its low 3 bits.
  void set_text_colour(int colour);
  void set_background(int colour);
  void set_attribute(int attr) {
    attr_ = static_cast<std::uint8_t>(attr);
  }
  std::uint8_t attribute() const {
    return attr_;
  }

  // Cursor relative to the window, 1-based.  A move outside the window is ignored.
  void go_to(int x, int y);
  int cursor_x() const {
    return cur_x_;
  }
  int cursor_y() const {
    return cur_y_;
  }

  void set_cursor_shape(CursorShape shape);
  CursorShape cursor_shape() const {
    return shape_;
  }

  // When false, a character written in the window's last column leaves the
  // cursor there instead of wrapping (and so never scrolls).
  void set_wrap(bool wrap) {
    wrap_ = wrap;
  }
  bool wrap() const {
    return wrap_;
  }

  // Clears the window, or the current row from the cursor to the window's right
  // edge, in the current colours.  clear_window homes the cursor.
  void clear_window();
  void clear_to_eol();

  // Text output at the cursor in the current colours.  LF moves down one row in
  // the same column (scrolling the window on its last row), CR goes to column 1,
  // BEL rings, BS moves left within the row; everything else is a glyph.
  void put_char(std::uint8_t ch);
  void put_text(const char* text);
  void put_text(const std::string& text);
  // The first size bytes of text, NUL bytes included (as glyphs), with one
  // notification for the whole text.
  void put_bytes(const char* text, std::size_t size);
  // The cursor's row of the window blanked from column 1 in the current
  // colours, with the glyphs written from column x, and the cursor after
  // them: what clear_to_eol from column 1 and put_text at column x give,
  // in one pass.  Only for text without a control (LF, CR, BEL, BS) that ends
  // before the window's last column, so that nothing wraps; for any other
  // text, or an x outside the window, false with nothing changed.
  bool replace_row(int x, std::string_view glyphs);
  // Whether replace_row(x, glyphs) succeeds in a window `width` columns wide.
  // Looks at nothing else, so any thread may ask.
  static bool row_replacement_fits(int x, std::string_view glyphs, int width);
  // printf semantics, formatted into a bounded buffer (longer output is cut).
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vprint(const char* format, std::va_list args);

  // Copy a screen rectangle to or from a buffer: row by row, two bytes a cell
  // (character, attribute).  Returns false, copying nothing, when the rectangle
  // is not on the screen.
  bool save_rect(int left, int top, int right, int bottom, std::uint8_t* buffer) const;
  bool restore_rect(int left, int top, int right, int bottom, const std::uint8_t* buffer);

  int video_mode() const {
    return video_mode_;
  }
  void set_video_mode(int mode) {
    video_mode_ = mode;
  }
  int screen_width() const {
    return screen_cols;
  }
  int screen_height() const {
    return screen_rows;
  }

  // Screen access for backends and tests, 1-based screen coordinates.  Out of
  // range reads give a blank light-grey cell.
  Cell cell(int col, int row) const;
  void set_cell(int col, int row, Cell cell);
  // A row's characters as CP437 bytes (80 bytes).
  std::string row_text(int row) const;
  // Cursor in screen coordinates.
  int screen_cursor_col() const {
    return window_.left + cur_x_ - 1;
  }
  int screen_cursor_row() const {
    return window_.top + cur_y_ - 1;
  }

 private:
  void scroll_window_up();
  void output(std::uint8_t ch);
  void output_bytes(const char* text, std::size_t size);
  void notify();

  Cell cells_[screen_rows][screen_cols];
  Rect window_;
  std::uint8_t attr_ = 0x07;
  int cur_x_ = 1;
  int cur_y_ = 1;
  CursorShape shape_ = CursorShape::normal;
  bool wrap_ = true;
  int video_mode_ = video_mode_colour;
  ConsoleObserver* observer_ = nullptr;
  int batch_depth_ = 0;
  bool batch_changed_ = false;
};

// The program-wide console.  The first call starts the backend that
// backend.h chooses, unless one has been installed already.
Console& console();

}  // namespace zam::platform
