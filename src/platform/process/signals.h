// The process's signals (POSIX; nothing on Windows): the fatal ones caught
// so that the terminal is given back and no temporary file is left behind.
#pragma once

#include <string>

namespace zam::platform {

// Every signal whose default action ends the process is caught, once this
// has been called: the terminal is given back (see set_terminal_restorer) and
// the temporary files are removed, and then the signal takes its default
// action (or the handler that was there before, such as a sanitizer's).  A
// signal that our parent set to be ignored stays ignored.  SIGXFSZ is
// ignored, so that a write beyond the file-size limit fails with EFBIG and is
// reported like a full disk, and SIGPIPE, so that a write to a FIFO or pipe
// whose reader has gone fails with EPIPE and is reported for that output
// alone.  Safe to call again.
void install_fatal_signal_handlers();
// Async-signal-safe code that gives the terminal back; null for none.
void set_terminal_restorer(void (*restore)());
// In a forked child before exec: the dispositions we were started with.
// Async-signal-safe.
void restore_inherited_signals();

// Catchable signals are held back in this thread between block_signals() and
// the matching unblock_signals() (calls nest), so that a temporary file is
// never created or renamed away without the registry below knowing.
void block_signals();
void unblock_signals();
// From hold_fatal_signals() until the matching release_fatal_signals()
// (calls nest), a catchable signal that would end the process, sent to it
// from outside, waits, whichever thread it comes to: the one that came first
// then takes effect at the release.  For work that must not be left half
// done, such as overwriting a file's old bytes.  Faults (SIGSEGV, SIGBUS and
// the like) are not held.  Any thread may call it.
void hold_fatal_signals();
void release_fatal_signals();
// A temporary file to remove if a fatal signal ends the process: name in the
// directory open as dir_fd.  Returns a slot, or -1 when the registry is full
// (then the file is simply not removed).  Call with signals blocked; any
// thread may.
int register_temporary_file(int dir_fd, const std::string& name);
void forget_temporary_file(int slot);

}  // namespace zam::platform
