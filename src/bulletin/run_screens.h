// What a bulletin run shows on the console, from the first window to the
// closing one.  No screen waits for a key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gt/user_file.h"
#include "platform/console/console.h"

namespace zam::bulletin {

// The whole 80x25 screen, two bytes a cell, as taken before the standby line.
using ScreenSave = std::array<std::uint8_t, 2 * platform::screen_cols * platform::screen_rows>;

// The user file cannot be opened: the red window naming dos_path, with the
// hint to check the LAN path (used_lan_path) or GTPATH.  Ends the process
// with exit code 1.
[[noreturn]] void show_open_failure(const std::string& dos_path, bool used_lan_path);

// Neither bulletin is written: one line at the cursor, then the process
// ends with code (0 when both paths are NONE).
[[noreturn]] void show_nothing_to_do(int code);

// Backdrop, hidden cursor, standby window with its title; returns the screen
// as it is then, and adds the standby line.
ScreenSave show_opening_screens();

// The examining window with its heading; the cursor is left on its name row.
void show_examining_window();

// The name of the record being examined, centred on the examining window's
// name row, replacing the one before.
void show_examined_user(std::string_view user_name);

// The width of the window that show_examined_user draws in, once the
// examining window is shown.
int examined_user_width();

// Puts the screen on the terminal now rather than with the next frame: a
// run that reads its file within a frame still shows the examining window
// with a name.
void show_screen_now();

// Of the names examined one after another, those whose drawing the screen
// can show.  The console is only looked at when a frame is flushed, after a
// drawing, and at the end; drawing the kept names gives, after each of them,
// the screen that drawing every name up to it gives.  A name that keeps to
// its row (textwin::centred_line_keeps_to_its_row) is hidden by the next
// such name, so only the last of a stretch of them is kept; every other name,
// which may wrap, scroll or ring the bell, is kept after the one before it.
// Needs no console, so that readers on other threads can fill one.
class ExaminedNames {
 public:
  using Name = gt::FieldText<gt::user_name_chars>;

  explicit ExaminedNames(int window_width) : width_(window_width) {}

  void examine(const Name& name) {
    if (keeps_to_its_row(name)) {
      held_ = name;
      holding_ = true;
      return;
    }
    close();
    kept_.push_back(name);
  }
  // Ends a stretch: the last name examined is kept too, so that drawing
  // the kept names now shows the screen that every name examined so far
  // would.
  void close() {
    if (holding_) {
      kept_.push_back(held_);
      holding_ = false;
    }
  }
  // The names kept so far, in their order, until clear_kept.
  const std::vector<Name>& kept() const {
    return kept_;
  }
  void clear_kept() {
    kept_.clear();
  }
  // Back to having examined nothing, as if the names since the last
  // clear_kept had not been seen.
  void forget() {
    kept_.clear();
    holding_ = false;
  }

 private:
  bool keeps_to_its_row(const Name& name) const;

  int width_ = 0;
  Name held_;
  bool holding_ = false;
  std::vector<Name> kept_;
};

// Puts the saved screen back, writes the summary with the count into the
// standby window, opens the closing window and ends the process with code
// (exit_code::output_not_written when an output asked for was not written),
// the screen left as it is.
[[noreturn]] void show_closing_screens(long users_added, const ScreenSave& save, int code);

}  // namespace zam::bulletin
