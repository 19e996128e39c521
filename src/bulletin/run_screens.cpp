/*
 * Draws a bulletin run's windows on the shared console, each popup becoming the window that later
 * text is placed in. The opening screens come first, then the examining window and its names, then
 * the closing screens, which need the ScreenSave that the opening returned. The open failure, the
 * nothing-to-do line and the closing screens end the process themselves, so no caller gets control
 * back from them.
 */
#include "bulletin/run_screens.h"

#include "platform/backend/backend.h"
#include "platform/backend/end_process.h"
#include "platform/console/cp437.h"
#include "platform/process/exit_codes.h"
#include "textwin/popup.h"
#include "textwin/style.h"

namespace zam::bulletin {
namespace {

using platform::console;
using platform::CursorShape;
using textwin::centred_line;
using textwin::popup_window;
using namespace textwin::style;

// PC text colours.

}  // namespace

void show_open_failure(const std::string& dos_path, bool used_lan_path) {
  platform::Console& screen = console();
  screen.set_window(1, 1, 80, 24);
  screen.set_background(black);
  screen.set_cursor_shape(CursorShape::normal);
  screen.clear_window();
  popup_window(20, 5, 61, 9, red, white, double_frame, dark_grey);
  centred_line("\nFATAL ERROR! - Unable To Open\n");
  centred_line(platform::cp437_screen_text(dos_path).c_str());
  screen.set_text_colour(yellow);
  // The interior has three rows: this last line feed scrolls the window so
  // that it shows the error, the path and the hint.
  centred_line(used_lan_path ? "\nPlease Double Check Your LAN PATH"
                             : "\nPlease Double Check Your GTPATH");
  // go_to counts from the window's corner, so the window is widened again before the cursor is put
  // at its bottom right, outside the popup.
  screen.set_window(1, 1, 80, 24);
  screen.go_to(80, 24);
  platform::end_process(exit_code::user_file);
}

void show_nothing_to_do(int code) {
  console().put_text("Nothing To Do\n\r");
  platform::end_process(code);
}

ScreenSave show_opening_screens() {
  platform::Console& screen = console();
  popup_window(1, 1, 80, 24, light_grey, black, single_frame, no_shadow);
  screen.set_cursor_shape(CursorShape::hidden);
  popup_window(20, 5, 60, 11, blue, white, double_frame, dark_grey);
  centred_line("Zamrite\n\n");
  // Taken with the title drawn but not yet the standby line, so that restoring these 4000 bytes (2
  // x 80 x 25) wipes that line and the examining window too.
  ScreenSave save{};
  screen.save_rect(1, 1, platform::screen_cols, platform::screen_rows, save.data());
  screen.set_text_colour(yellow);
  centred_line("Standby... Creating Bulletins");
  return save;
}

void show_examining_window() {
  popup_window(35, 10, 66, 14, red, white, double_frame, dark_grey);
  // Two line feeds take the cursor from the heading to the third and last row inside the box.
  centred_line("Examining User\n\n");
}

void show_examined_user(std::string_view user_name) {
  centred_line(user_name);
}

int examined_user_width() {
  // Both edges belong to the window: columns 36 to 65 give 30.
  const platform::Rect window = console().window();
  return window.right - window.left + 1;
}

void show_screen_now() {
  platform::backend().flush();
}

bool ExaminedNames::keeps_to_its_row(const Name& name) const {
  // Most names: no byte below 14, so no control, and two columns short of
  // the width, so that centred they end before the window's last column.
  const std::size_t plain = name.plain_size();
  // At a width of 30 this passes names of up to 28 bytes; a longer one, or one with a control
  // byte, needs the full check below.
  if (plain + 2 <= static_cast<std::size_t>(width_) && plain == name.size()) {
    return true;
  }
  return textwin::centred_line_keeps_to_its_row(name.view(), width_);
}

void show_closing_screens(long users_added, const ScreenSave& save, int code) {
  platform::Console& screen = console();
  screen.restore_rect(1, 1, platform::screen_cols, platform::screen_rows, save.data());
  screen.set_window(21, 6, 68, 10);
  screen.go_to(1, 3);
  screen.set_background(blue);
  screen.set_text_colour(yellow);
  screen.print("         %ld New Users Added To\n\r", users_added);
  screen.put_text("         The Zamrites\n\r");

  popup_window(15, 15, 65, 20, blue, white, double_frame, dark_grey);
  centred_line("Thank You For Using        \n\n");
  // The product name goes into the blanks that end the centred words.
  screen.go_to(32, 1);
  screen.put_text("ZAM 2.00");
  // The product name left the cursor on the first row, so this line and the next two each set
  // their row.
  screen.go_to(1, 2);
  centred_line("Your New User Bulletins Are Ready");
  screen.go_to(1, 3);
  centred_line("For The Callers Of Your Board");
  screen.go_to(1, 4);
  centred_line("See You After The Next Run!");

  screen.set_window(1, 1, 80, 25);
  screen.go_to(80, 24);
  screen.set_cursor_shape(CursorShape::normal);
  platform::end_process(code);
}

}  // namespace zam::bulletin
