// The running program file, where the configuration trailer lives.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/files/file.h"

namespace zam::platform {

// Resolves the running program file once.  The image we were started from is
// opened as a file (on Linux /proc/self/exe, which stays that image even after
// a save renames a new file over its path), and its path is kept for saves.
// Without /proc, argv0 is resolved as execvp did: searched for in PATH when it
// holds no slash.  Later calls keep the first answer.
void init_program_path(const char* argv0);
const std::string& program_path();
// True when program_path() is only argv0's guess (no /proc), which may name
// some other file (every save tests for the program marker, whatever this
// says).
bool program_path_is_guess();
// The image the process was started from, or a closed File when it could not
// be opened (then program_path() is read instead).
File& program_image();
// For tests and zamcfg, which work on some other program file.  Closes the
// image, so that program_path() is what is read.
void set_program_path(std::string path);

// Deletes what earlier saves left aside of the running program file, where
// nothing runs it any longer (Windows only: there a save moves the running
// image aside, see replaced_file_win32.h).  Opens and reads nothing else, so
// that it can come first at every start, before --help and --version.
void remove_old_program_images();

// Pure: the file that execvp runs for argv0, as it searches: argv0 itself
// when it holds a slash, else the first "dir/argv0" for dir in path_value
// (colon-separated; an empty entry is the current directory) that is_runnable
// accepts.  Empty when none is.
std::string resolve_argv0(std::string_view argv0,
                          std::string_view path_value,
                          const std::function<bool(const std::string&)>& is_runnable);

}  // namespace zam::platform
