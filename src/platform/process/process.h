// The process: its program file, its fatal signals, and the one way it ends.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/files/files.h"

namespace zam::platform {

// Resolves the running program file once.  The image we were started from is
// opened as a file (on Linux /proc/self/exe, which stays that image even after
// a save renames a new file over its path), and its path is kept for saves.
// Without /proc, argv0 is resolved as execvp did: searched for in PATH when it
// holds no slash.  Later calls keep the first answer.
void init_program_path(const char* argv0);
const std::string& program_path();
// True when program_path() is only argv0's guess (no /proc), which may name
// some other file: a save must then first make sure it is a zam program file.
bool program_path_is_guess();
// The image the process was started from, or a closed File when it could not
// be opened (then program_path() is read instead).
File& program_image();
// For tests and zamcfg, which work on some other program file.  Closes the
// image, so that program_path() is what is read.
void set_program_path(std::string path);

// Pure: the file that execvp runs for argv0, as it searches: argv0 itself
// when it holds a slash, else the first "dir/argv0" for dir in path_value
// (colon-separated; an empty entry is the current directory) that is_runnable
// accepts.  Empty when none is.
std::string resolve_argv0(std::string_view argv0,
                          std::string_view path_value,
                          const std::function<bool(const std::string&)>& is_runnable);

// Fatal signals (POSIX; nothing on Windows).  Every signal whose default
// action ends the process is caught, once this has been called: the terminal
// is given back (see set_terminal_restorer) and the temporary files are
// removed, and then the signal takes its default action (or the handler that
// was there before, such as a sanitizer's).  A signal that our parent set to
// be ignored stays ignored.  SIGXFSZ is ignored, so that a write beyond the
// file-size limit fails with EFBIG and is reported like a full disk.  Safe to
// call again.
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
// A temporary file to remove if a fatal signal ends the process: name in the
// directory open as dir_fd.  Returns a slot, or -1 when the registry is full
// (then the file is simply not removed).  Call with signals blocked; any
// thread may.
int register_temporary_file(int dir_fd, const std::string& name);
void forget_temporary_file(int slot);

// Runs read(context) and returns true, or returns false as soon as it
// touches a page of the bytes from begin to end (a FileMap's) that the file
// no longer holds, because another process cut it shorter.  read is then left
// where it touched the page, not unwound: at every point where it reads those
// bytes it must hold no lock, be in no allocation, and have no object alive
// whose destructor would matter.  Any thread may call it.  Windows maps no
// files, so there it only runs read.
bool read_catching_faults(const void* begin,
                          const void* end,
                          void (*read)(void* context),
                          void* context);

// How many processors this process may run on (its affinity mask), at
// least 1.
int usable_processors();
// A thread just started waits for the processor that its starter runs on,
// even while others are idle, until the system moves it some milliseconds
// later: this moves it at once to the index-th of the processors the process
// may run on, the calling thread's apart (by turns).  It may still run on any
// of them afterwards.  Nothing on Windows.
void move_to_another_processor(std::thread& thread, int index);

// A line for standard error, written after the screen has been left, so that
// it is not drawn over or hidden by the final frame.  It is written with
// "zam: " in front unless it begins with that already.
void defer_error_message(std::string line);

// What the run did, for the one line that ends a headless run, so that a log
// gathering many nightly runs can be read line by line:
//   zam: 2026-12-24 03:00:01 exit code 0: <summary>
// with the local date and time at the end.  The last summary set counts; no
// summary set, or a backend that drives a terminal, writes no such line.
void set_run_summary(std::string summary);

// Bytes of the run's own for standard output, in place of the final screen,
// which is then not written.  Without a terminal (standard output a file or a
// pipe) they are written now: false, with error set ("standard output:
// <reason>"), when they cannot be.  On a terminal they are kept and written
// as the process ends, once the terminal is given back; a failure then is
// named on standard error.
bool write_in_place_of_final_screen(std::string_view bytes, std::string& error);

// Ends the process: shuts the backend down (terminal restored, or the final
// screen written to standard output), flushes and closes the text streams,
// writes the deferred error lines and then any run summary line, and exits
// with code.
[[noreturn]] void end_process(int code);

// Test seam: when set, end_process calls it instead of exiting.  The hook must
// not return (a test hook throws).
void set_end_process_hook(std::function<void(int)> hook);

}  // namespace zam::platform
