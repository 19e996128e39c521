// Where the running program file lives, one way per system.
#pragma once

#include <string>

#include "platform/files/file.h"

namespace zam::platform {

struct ProgramFile {
  std::string path;      // where saves go
  bool guessed = false;  // only argv0's guess: the system could not tell
};
// The running program file: image opened on the image we were started from
// (left closed when that cannot be done), and the path where it lives, or
// argv0 resolved as execvp did when the system cannot tell (empty when argv0
// is null).  On Windows it also removes what an earlier save left aside of
// that file (replaced_file_win32.h).
ProgramFile locate_program_file(const char* argv0, File& image);

}  // namespace zam::platform
