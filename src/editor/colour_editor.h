// The ANSI colour editor (key 6): a miniature of the ANSI bulletin drawn in
// the ten colour slots, stepped with F1 to F10 and reset with Alt+R.
#pragma once

#include <array>
#include <cstdint>

#include "config/config_record.h"
#include "editor/main_screen.h"

namespace zam::editor {

// Runs the colour editor on the console until ESC, then draws the backdrop
// again and shows the main window.  Changes only the colour slots of the live
// record.
void run_colour_editor(EditorWindows& windows);

// What one key does to the slots: F1 to F8 step 0..15, F9 and F10 step 0..7
// (a value at or above the top, or out of range, goes to 0); Alt+R puts back
// the defaults; any other key changes nothing.
void apply_colour_key(std::uint16_t key_code,
                      std::array<std::int16_t, config::colour_slot_count>& colours);

// Clears the console's output window in BGnd2 and draws the preview there
// (the window must be the 78 by 17 interior the editor sets up).
void draw_colour_preview(const std::array<std::int16_t, config::colour_slot_count>& colours);

}  // namespace zam::editor
