// The D key: a nested command interpreter with a prompt that says how to
// come back.
#pragma once

namespace zam::editor {

// Sets PROMPT to "EXIT Returns To ZAM$_" followed by its earlier value,
// clears the screen in white on black with the reminder "EXIT Returns To ZAM"
// on its first row, and runs the command interpreter (COMSPEC, else SHELL,
// else /bin/sh) in the terminal until it ends.  Without a terminal nothing
// is run.  PROMPT is then put back as it was (unset when it was unset).
// Leaves the output window on the whole screen and the cursor hidden; the
// caller repaints.
void run_dos_shell();

}  // namespace zam::editor
