#include "editor/main_screen.h"

#include <algorithm>
#include <string>

#include "config/config_record.h"
#include "editor/editor_keys.h"
#include "platform/backend/keyboard.h"
#include "platform/backend/speaker.h"
#include "platform/console/ascii.h"
#include "platform/console/console.h"
#include "textwin/popup.h"
#include "textwin/style.h"

namespace zam::editor {

using namespace textwin::style;

namespace {

using textwin::place_centre;

constexpr std::int16_t main_background = 4;    // red
constexpr std::int16_t prompt_background = 1;  // blue

// One key code and what it does. Several entries may share an action, as both cases of a letter
// do, but a code should appear once, since the first match wins.
struct KeyAction {
  std::uint16_t key_code;
  EditorAction action;
};

// Keypad digits arrive with the keypad key's scan code when NumLock is on.
constexpr KeyAction key_table[] = {
    {key::typed('1'), EditorAction::prompt_include_days},
    {key::keypad_1, EditorAction::prompt_include_days},
    {key::typed('2'), EditorAction::prompt_min_access},
    {key::keypad_2, EditorAction::prompt_min_access},
    {key::typed('3'), EditorAction::prompt_bbs_name},
    {key::keypad_3, EditorAction::prompt_bbs_name},
    {key::typed('4'), EditorAction::prompt_ascii_path},
    {key::keypad_4, EditorAction::prompt_ascii_path},
    {key::typed('5'), EditorAction::prompt_ansi_path},
    {key::keypad_5, EditorAction::prompt_ansi_path},
    {key::typed('6'), EditorAction::colour_editor},
    {key::keypad_6, EditorAction::colour_editor},
    {key::typed('7'), EditorAction::gt_version_picker},
    {key::keypad_7, EditorAction::gt_version_picker},
    {key::typed('8'), EditorAction::toggle_clear_screen},
    {key::keypad_8, EditorAction::toggle_clear_screen},
    {key::typed('9'), EditorAction::toggle_ascii_bits},
    {key::keypad_9, EditorAction::toggle_ascii_bits},
    {key::typed('A'), EditorAction::prompt_exclude_levels},
    {key::typed('a'), EditorAction::prompt_exclude_levels},
    {key::typed('B'), EditorAction::sort_picker},
    {key::typed('b'), EditorAction::sort_picker},
    {key::typed('S'), EditorAction::save_and_leave},
    {key::typed('s'), EditorAction::save_and_leave},
    {key::typed('D'), EditorAction::dos_shell},
    {key::typed('d'), EditorAction::dos_shell},
    {key::esc, EditorAction::abort_question},
};

// The main screen's wording; the sort picker says "# Of Calls" for 7 and 8.
constexpr const char* sort_labels[] = {
    "  Ascending By User's Last Name",  "  Descending By User's Last Name",
    "  Ascending By User's First Name", "  Descending By User's First Name",
    "  Ascending By User's First Call", "  Descending By User's First Call",
    "  Ascending By # Calls",           "  Descending By # Calls",
};

// A box in the error box's colours with one blinking yellow line, the
// falling tone and a one-second pause, then the screen under it put back.
// A second line, when given, is white and makes the box one row taller.
void error_style_box(EditorWindows& windows,
                     std::int16_t left,
                     std::int16_t right,
                     const char* text,
                     const char* second_line = nullptr) {
  // The slot is borrowed for this call: created here and destroyed at the end, so that the next
  // box can use it again.
  textwin::TextWindow& slot = windows.popup_slot;
  // The frame takes two rows, so 21 to 23 leaves one row for text and 21 to 24 leaves two.
  textwin::window_create(slot, left, 21, right, second_line == nullptr ? 23 : 24, main_background,
                         white, double_frame, dim_shadow);
  // 142 is 128 + 14: the blink bit added to yellow.
  textwin::window_write(slot, place_centre, 1, main_background, 142, text);
  if (second_line != nullptr) {
    textwin::window_write(slot, place_centre, 2, main_background, 15, second_line);
  }
  textwin::window_show(slot);
  falling_tone();
  // The pause keeps the box readable, as no key is awaited; the tone before it adds about 0.4
  // seconds.
  platform::delay(1000);
  textwin::window_destroy(slot);
}

}  // namespace

EditorAction action_for_key(std::uint16_t key_code) {
  for (const KeyAction& entry : key_table) {
    if (entry.key_code == key_code) {
      return entry.action;
    }
  }
  // A key that is not in the table is answered with the error box, not ignored.
  return EditorAction::error_box;
}

// Takes the character by reference because it also repairs it: anything but '2' becomes '1' in the
// caller's record, and a later save stores that.
const char* gt_version_label(char& gt_version) {
  if (gt_version == '2') {
    // The space after \xE1 matters: a hex escape takes in as many hex digits as follow it.
    return "18.00\xE1 +";
  }
  gt_version = '1';
  return "14.00 - 18.00";
}

const char* sort_order_label(char& sort_order) {
  // Must come before the lookup: '1' to '8' give the indexes 0 to 7, and any other character would
  // read outside sort_labels. As with the GT version, the repair stays in the record.
  if (sort_order < '1' || sort_order > '8') {
    sort_order = '1';
  }
  return sort_labels[sort_order - '1'];
}

void draw_backdrop() {
  textwin::popup_window(1, 1, 80, 25, light_grey, black, single_frame, no_shadow);
}

void create_editor_windows(EditorWindows& windows) {
  textwin::window_create(windows.main_window, 10, 2, 72, 24, main_background, black, double_frame,
                         dim_shadow);
  textwin::window_create(windows.prompt_window, 16, 17, 68, 22, prompt_background, white,
                         double_frame, without_shadow);
  // Rows 1 and 21 are written once, here, because draw_settings does not touch them.
  textwin::window_write(windows.main_window, place_centre, 1, main_background, 11,
                        "Zamrite Config");
  textwin::window_write(windows.main_window, place_centre, 21, main_background, 15,
                        "S)//Yave and Exit   //W[ESC]//Y Abort and Exit   //WD)//Yos Shell");
}

void draw_settings(EditorWindows& windows) {
  config::ConfigRecord& record = config::live_config();
  textwin::TextWindow& w = windows.main_window;
  const std::string bbs_name = config::field_text(record.bbs_name);
  const std::string ascii_path = config::field_text(record.ascii_path);
  const std::string ansi_path = config::field_text(record.ansi_path);
  const std::string exclude_levels = config::field_text(record.exclude_levels);

  // Each text cut to its field's width: a stored one may fill its bytes
  // with no NUL, and would run into the next column, where a shorter one
  // later would leave it.
  textwin::window_printf(w, 3, 3, main_background, 11,
                         " 1.//W Include Days:  //Y%-3d   //C2. //WMinimum Include Access:  //Y%c",
                         record.include_days, record.min_access);
  textwin::window_printf(w, 3, 5, main_background, 11, " 3.//W Your BBS Name: //Y%-36.36s",
                         bbs_name.c_str());
  textwin::window_printf(w, 3, 7, main_background, 11, " 4.//W ASCII Bulletin //Y%-40.40s",
                         ascii_path.c_str());
  textwin::window_printf(w, 3, 9, main_background, 11, " 5.//W ANSI Bulletin  //Y%-40.40s",
                         ansi_path.c_str());
  textwin::window_write(w, 3, 11, main_background, 11,
                        " 6.//W ANSI Bulletin Colors     //C7. //WGT Ver.");
  textwin::window_printf(w, 3, 13, main_background, 11,
                         " 8.//W Clear Screen Prior To Display? [//Y%c//W]", record.clear_screen);
  textwin::window_printf(w, 3, 15, main_background, 11,
                         " 9.//W Use 7 or 8 Bit Characters for ASCII Display? [//Y%c//W]",
                         record.ascii_bits);
  textwin::window_printf(w, 3, 17, main_background, 11, " A.//W Exclude Access Levels  //Y%-30.30s",
                         exclude_levels.c_str());
  textwin::window_write(w, 3, 19, main_background, 11, " B.//W Sort Users By:");

  textwin::window_write(w, 44, 11, main_background, 14, "             ");
  textwin::window_write(w, 44, 11, main_background, 14, gt_version_label(record.gt_version));
  textwin::window_write(w, 21, 19, main_background, 14, std::string(33, ' ').c_str());
  textwin::window_write(w, 21, 19, main_background, 14, sort_order_label(record.sort_order));
}

void falling_tone() {
  // Fifteen steps from 800 down to 100, 25 ms apiece, or 375 ms in all. The caller is held up
  // until the tone ends.
  for (int freq_hz = 800; freq_hz >= 100; freq_hz -= 50) {
    platform::sound(freq_hz);
    platform::delay(25);
  }
  // Without this the last note, 100 Hz, would go on sounding.
  platform::nosound();
}

void show_error_box(EditorWindows& windows) {
  error_style_box(windows, 32, 46, "=> ERROR <=");
}

void show_save_failed_box(EditorWindows& windows, const std::string& reason) {
  // The reason on a second line, as much of it as the screen has room for:
  // its end (the system's word on the failure) is the part kept.
  constexpr std::size_t widest_reason = 68;
  std::string shown = reason;
  if (shown.size() > widest_reason) {
    // Cuts to exactly 68 characters: a reason of 100 becomes "..." and its last 65.
    shown = "..." + shown.substr(shown.size() - (widest_reason - 3));
  }
  // Centred where the error box is, and at least as wide as it was with one line.
  const int width = std::max<int>(32, static_cast<int>(shown.size()) + 4);
  // On 80 columns the longest reason gives a width of 72, from column 4 to 75; a short one gives
  // 32, from 24 to 55.
  const auto left = static_cast<std::int16_t>((platform::screen_cols - 2 - width) / 2 + 1);
  const auto right = static_cast<std::int16_t>(left + width - 1);
  error_style_box(windows, left, right, "Unable To Save Configuration", shown.c_str());
}

// Returns true when the editor should be left. No setting is put back in either case: aborting
// works because the process then ends without a save.
bool ask_abort(EditorWindows& windows) {
  platform::Console& con = platform::console();
  platform::sound(1750);
  platform::delay(200);
  platform::nosound();

  con.set_window(16, 18, 67, 21);
  textwin::window_write(windows.prompt_window, place_centre, 2, prompt_background, 15,
                        "Abort Changes And Exit [y/N]");
  textwin::window_write(windows.prompt_window, place_centre, 3, prompt_background, 14, "[-]");
  textwin::window_show(windows.prompt_window);
  con.set_cursor_shape(platform::CursorShape::normal);
  // Counted from the corner of the window set above, this is screen column 16 + 27 - 1 = 42 and
  // row 18 + 3 - 1 = 20.
  con.go_to(27, 3);

  // Waits for one key, with no Enter needed.
  int answer = platform::read_char();
  if (answer == 0) {
    // A function or cursor key is one answer ("no"): take its scan code too,
    // so that it cannot turn up later as a typed character.
    platform::read_char();
  }
  // Just Y or y means yes. Enter, ESC and other keys mean no, as the capital N in the question
  // promises; a function key leaves answer at 0, whatever its scan code was.
  if (platform::ascii_upper(static_cast<char>(answer)) == 'Y') {
    // The output window is widened first, because the clear would otherwise blank no more than the
    // prompt's area.
    con.set_window(1, 1, platform::screen_cols, platform::screen_rows);
    con.clear_window();
    con.set_cursor_shape(platform::CursorShape::normal);
    textwin::window_hide(windows.prompt_window);
    return true;
  }
  // Takes the question off the screen before the loop goes on; the loop then clears the prompt
  // window's text for its next use.
  textwin::window_hide(windows.prompt_window);
  return false;
}

}  // namespace zam::editor
