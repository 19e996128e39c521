// The notice shown when the program file holds no stored configuration yet.
#pragma once

namespace zam::driver {

// Beeps, draws the backdrop and the red notice window, discards keys typed
// ahead and waits for one key (any key).  Returns with the notice still on
// the screen; the caller then enters the editor.
void show_first_run_notice();

}  // namespace zam::driver
