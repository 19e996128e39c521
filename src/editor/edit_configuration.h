// The configuration editor: a full-screen, keyboard-driven editor of the live
// configuration record.
#pragma once

namespace zam::editor {

// Shows the main configuration screen and answers its keys until the
// settings are saved (S) or abandoned (ESC, then Y), says farewell on a
// cleared black screen and ends the process with exit code 0.  Expects the
// live record to hold the configuration to edit and program_path() to name
// the program file.  A save that fails shows "Unable To Save Configuration",
// keeps every setting and returns to the main screen; the reason goes to
// standard error once the screen has been left.
[[noreturn]] void edit_configuration();

}  // namespace zam::editor
