// The command-interpreter service: an interactive shell run in our terminal.
#pragma once

#include <string>
#include <string_view>

namespace zam::platform {

// The interpreter to run: the value of COMSPEC when it is set and not empty,
// else SHELL when set and not empty, else "/bin/sh".  On Windows: COMSPEC,
// else "cmd.exe".
std::string command_interpreter();
// Whether that interpreter is the one COMSPEC names (a DOS-style one), rather
// than a POSIX shell from SHELL or /bin/sh.
bool interpreter_from_comspec();

enum class CommandOutcome {
  finished,     // the interpreter ran and has ended (its status is not examined)
  no_terminal,  // there is no terminal to hand over (headless): nothing ran
  not_started,  // it could not be started (fork failed, or exec failed: status 127)
};

// Runs command_interpreter() with no arguments and waits for it to end.  The
// terminal is handed over first (backend().suspend(first_line): cooked mode,
// cursor shown, the terminal cleared and first_line at its top, so that the
// child's output starts right below it) and taken back afterwards
// (backend().resume(), which redraws).  A name with a '/' or a '\' or a
// drive is a path, mapped with map_dos_path; a bare name is looked up in
// PATH.  The child inherits our environment and standard streams, except
// that a standard output (and error) redirected away from standard input's
// terminal is pointed back at that terminal for it; while it
// runs, SIGINT and SIGQUIT are ignored here, as system() does, and the child
// gets them with their default actions.
//
// On Windows COMSPEC is the native path it is there (not mapped), a bare
// name is found as CreateProcess finds it, Ctrl+C and Ctrl+Break are the
// child's while it runs, and first_line is not written: the interpreter
// shows the same reminder from PROMPT.
CommandOutcome run_command_interpreter(std::string_view first_line = {});

}  // namespace zam::platform
