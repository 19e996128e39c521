/*
 * Runs a highlight bar over a fixed list in the pop-up slot and turns the chosen position into a
 * digit character in the live record. Both public functions hand their own title, list and bottom
 * row to one key loop, which creates the window and destroys it before returning. Enter is the
 * only way out of that loop, so each call overwrites its field.
 */
#include "editor/pickers.h"

#include <span>

#include "config/config_record.h"
#include "editor/editor_keys.h"
#include "platform/backend/keyboard.h"
#include "textwin/style.h"

namespace zam::editor {

using namespace textwin::style;

namespace {

constexpr const char* gt_version_entries[] = {
    "  GT Version: 14.00 - 18.00",
    "  GT Version: 18.00\xE1 And Greater",
};

// The position is the stored value: the fourth entry is saved as '4', so reordering the list
// changes what existing records mean. One digit leaves room for nine entries.
constexpr const char* sort_entries[] = {
    "  Ascending By User's Last Name",  "  Descending By User's Last Name",
    "  Ascending By User's First Name", "  Descending By User's First Name",
    "  Ascending By User's First Call", "  Descending By User's First Call",
    "  Ascending By # Of Calls",        "  Descending By # Of Calls",
};

// Returns the chosen entry, 1 to entries.size().
int pick(EditorWindows& windows,
         std::int16_t bottom,
         const char* title,
         std::span<const char* const> entries) {
  textwin::TextWindow& slot = windows.popup_slot;
  textwin::window_create(slot, 20, 12, 60, bottom, blue, white, double_frame, dim_shadow);
  textwin::window_write(slot, textwin::place_centre, 1, 1, 14, title);
  textwin::window_show(slot);
  const int count = static_cast<int>(entries.size());
  int selection = 1;
  for (;;) {
    // Every row is redrawn on each pass, which also wipes the old bar. Entry k goes on row k + 1
    // because the title holds row 1.
    for (int k = 1; k <= count; ++k) {
      const bool selected = k == selection;
      // Background 15 shows light grey: blue on light grey marks the bar.
      textwin::window_write(slot, textwin::place_bar, static_cast<std::int16_t>(k + 1),
                            selected ? 15 : 1, selected ? 1 : 15, entries[k - 1]);
    }
    const std::uint16_t pressed = platform::wait_key();
    if (pressed == key::up) {
      selection = selection == 1 ? count : selection - 1;
    } else if (pressed == key::down) {
      selection = selection == count ? 1 : selection + 1;
    } else if (pressed == key::enter) {
      textwin::window_destroy(slot);
      return selection;
    }
  }
}

}  // namespace

void pick_gt_version(EditorWindows& windows) {
  const int choice = pick(windows, 16, "Select Your GT Version", gt_version_entries);
  config::live_config().gt_version = static_cast<char>('0' + choice);
}

void pick_sort_order(EditorWindows& windows) {
  // The bottom row must grow with the list: rows 12 to 22 are eleven, two for the frame, one for
  // the title and eight for entries.
  const int choice = pick(windows, 22, "ZAM Sort Options", sort_entries);
  config::live_config().sort_order = static_cast<char>('0' + choice);
}

}  // namespace zam::editor
