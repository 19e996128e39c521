// The main configuration screen: its windows, the key table, the drawing of
// the settings and the small sub-screens that belong to it (abort question,
// error boxes).
#pragma once

#include <cstdint>
#include <string>

#include "textwin/text_window.h"

namespace zam::editor {

// The editor's windows, owned for its whole run.  The pop-up slot holds at
// most one window at a time (a picker or an error box) and is destroyed
// before control returns to the main screen.
struct EditorWindows {
  textwin::TextWindow main_window;
  textwin::TextWindow prompt_window;
  textwin::TextWindow popup_slot;
};

// What a key on the main screen does.
enum class EditorAction {
  prompt_include_days,
  prompt_min_access,
  prompt_bbs_name,
  prompt_ascii_path,
  prompt_ansi_path,
  colour_editor,
  gt_version_picker,
  toggle_clear_screen,
  toggle_ascii_bits,
  prompt_exclude_levels,
  sort_picker,
  save_and_leave,
  dos_shell,
  abort_question,
  error_box,
};

// The key table: digits from the main keyboard and from the keypad with
// NumLock on, letters in both cases; every other code is error_box.
EditorAction action_for_key(std::uint16_t key_code);

// The labels shown beside "GT Ver." and "Sort Users By:".  A value that has
// no label is repaired to '1' in the record passed in, and the label of '1'
// is returned.
const char* gt_version_label(char& gt_version);
const char* sort_order_label(char& sort_order);

// The backdrop behind the editor: light grey, black text, single frame,
// covering the whole screen.
void draw_backdrop();

// Creates the main and the prompt window and writes the title and the key
// line into the main window (not yet shown).
void create_editor_windows(EditorWindows& windows);

// Writes the eleven settings of the live record into the main window,
// repairing gt_version and sort_order when they hold no known value.
void draw_settings(EditorWindows& windows);

// The error box for a key outside the table: box, falling tone, one second.
void show_error_box(EditorWindows& windows);

// The box for a save that did not happen, in the error box's style, with the
// same tone and pause; the reason (cut to fit) on its second line.
void show_save_failed_box(EditorWindows& windows, const std::string& reason);

// The tone of the error boxes: 800 Hz down to 100 Hz in 50 Hz steps, 25 ms
// each, then silence.
void falling_tone();

// Asks "Abort Changes And Exit [y/N]" in the prompt window.  Returns true
// when the answer was Y or y, after clearing the screen and hiding the
// prompt window; false (prompt window hidden) for any other answer.
bool ask_abort(EditorWindows& windows);

}  // namespace zam::editor
