#include "editor/edit_configuration.h"

#include <string>

#include "config/trailer.h"
#include "editor/colour_editor.h"
#include "editor/dos_shell.h"
#include "editor/main_screen.h"
#include "editor/pickers.h"
#include "editor/value_prompts.h"
#include "platform/backend/end_process.h"
#include "platform/backend/keyboard.h"
#include "platform/console/console.h"
#include "platform/process/exit_codes.h"

namespace zam::editor {

namespace {

// Light grey: readable on the black farewell screen whichever colour the
// last sub-screen left set (black after a backdrop, yellow after a prompt),
// and the colour a terminal shows by default afterwards.
constexpr int farewell_text_colour = 7;

// Returns whether the editor should now be left.
bool save_and_leave(EditorWindows& windows) {
  const config::SaveResult result = config::save_configuration();
  if (!result.saved) {
    // Nothing was stored: no farewell as if all were well.  The operator can
    // fix the cause (in the DOS shell, say) and press S again.
    show_save_failed_box(windows, result.reason);
    platform::defer_error_message("zam: cannot save the configuration: " + result.reason);
    return false;
  }
  platform::console().set_cursor_shape(platform::CursorShape::normal);
  return true;
}

void shell_and_repaint(EditorWindows& windows) {
  run_dos_shell();
  draw_backdrop();
  platform::console().set_cursor_shape(platform::CursorShape::hidden);
  textwin::window_show(windows.main_window);
}

// Returns whether the editor should now be left.
bool act_on(EditorWindows& windows, std::uint16_t key_code) {
  switch (action_for_key(key_code)) {
    case EditorAction::prompt_include_days:
      prompt_include_days(windows);
      break;
    case EditorAction::prompt_min_access:
      prompt_min_access(windows);
      break;
    case EditorAction::prompt_bbs_name:
      prompt_bbs_name(windows);
      break;
    case EditorAction::prompt_ascii_path:
      prompt_ascii_path(windows);
      break;
    case EditorAction::prompt_ansi_path:
      prompt_ansi_path(windows);
      break;
    case EditorAction::colour_editor:
      run_colour_editor(windows);
      break;
    case EditorAction::gt_version_picker:
      pick_gt_version(windows);
      break;
    case EditorAction::toggle_clear_screen:
      toggle_clear_screen();
      break;
    case EditorAction::toggle_ascii_bits:
      toggle_ascii_bits();
      break;
    case EditorAction::prompt_exclude_levels:
      prompt_exclude_levels(windows);
      break;
    case EditorAction::sort_picker:
      pick_sort_order(windows);
      break;
    case EditorAction::save_and_leave:
      return save_and_leave(windows);
    case EditorAction::dos_shell:
      shell_and_repaint(windows);
      break;
    case EditorAction::abort_question:
      return ask_abort(windows);
    case EditorAction::error_box:
      show_error_box(windows);
      break;
  }
  return false;
}

[[noreturn]] void leave_editor() {
  platform::Console& con = platform::console();
  con.set_window(1, 1, platform::screen_cols, platform::screen_rows);
  con.set_background(0);
  // Set before the clear, so that the blank screen around the cursor is in
  // the same colours as the text.
  con.set_text_colour(farewell_text_colour);
  con.clear_window();
  con.put_text("\n\rThank you for Using ");
  con.put_text("ZAM 2.00");
  con.put_text("\n\n\r");
  con.set_cursor_shape(platform::CursorShape::normal);
  platform::end_process(exit_code::done);
}

}  // namespace

void edit_configuration() {
  platform::Console& con = platform::console();
  // Never destroyed: the process ends from the leaving sequence.
  EditorWindows windows;
  bool leave = false;

  draw_backdrop();
  con.set_cursor_shape(platform::CursorShape::hidden);
  create_editor_windows(windows);
  textwin::window_show(windows.main_window);
  platform::drain_keyboard();
  con.set_background(1);

  while (!leave) {
    textwin::window_clear(windows.prompt_window);
    con.set_cursor_shape(platform::CursorShape::hidden);
    draw_settings(windows);
    leave = act_on(windows, platform::wait_key());
  }
  leave_editor();
}

}  // namespace zam::editor
