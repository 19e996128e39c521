// A terminal emulator's screen (libvterm), fed with the bytes a program
// writes to its terminal and read back cell by cell, as a user would see it.
// Coordinates are 1-based (column, row), as on the console.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "screen.h"

struct VTerm;
struct VTermScreen;

namespace zam::test {

// One screen cell as the emulator shows it.
struct ScreenCell {
  std::string text = " ";  // the character in UTF-8; " " for an empty cell
  // ANSI palette index 0-15 (0 black, 1 red, 2 green, 3 yellow/brown, 4 blue,
  // 5 magenta, 6 cyan, 7 light grey, 8-15 their bright forms).  A cell in the
  // terminal's default colours gives 7 and 0, with the default flags set.
  int fg = 7;
  int bg = 0;
  bool default_fg = true;
  bool default_bg = true;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  // The same colours as PC colour numbers (0 black, 1 blue, 4 red, 14 yellow),
  // bold with a dark text colour counting as the bright one, as on a terminal
  // of eight colours.
  int pc_fg() const;
  int pc_bg() const;
};

class EmulatedScreen {
 public:
  EmulatedScreen(int cols, int rows);
  ~EmulatedScreen();
  EmulatedScreen(const EmulatedScreen&) = delete;
  EmulatedScreen& operator=(const EmulatedScreen&) = delete;

  // Bytes written to the terminal.
  void write(std::string_view bytes);
  void resize(int cols, int rows);
  // Where the emulator's answers to a program's queries go.
  void set_answer_sink(std::function<void(std::string_view)> sink);

  ScreenCell cell(int col, int row) const;
  // The top-left 80x25 cells as the console's own cells would be: each glyph
  // back to its CP437 byte ('?' for one that is none), the colours as PC
  // colour numbers (bold with a dark text colour as the bright one) and blink;
  // the cursor hidden when the terminal hides it.  What a monochrome terminal
  // shows with reverse and underline has no such cell.
  Screen screen() const;
  // A row as UTF-8, every column included (empty cells as blanks).
  std::string row_text(int row) const;
  // Lines that scrolled off the top, oldest first, trailing blanks cut.
  const std::vector<std::string>& scrollback() const {
    return scrollback_;
  }
  int cursor_col() const;
  int cursor_row() const;
  bool cursor_visible() const {
    return cursor_visible_;
  }
  int bells() const {
    return bells_;
  }
  int cols() const {
    return cols_;
  }
  int rows() const {
    return rows_;
  }

 private:
  friend struct ScreenCallbacks;

  int cols_ = 80;
  int rows_ = 25;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::function<void(std::string_view)> answer_sink_;
  std::vector<std::string> scrollback_;
  bool cursor_visible_ = true;
  int bells_ = 0;
};

}  // namespace zam::test
