// Where the running program file lives, one way per system.
#pragma once

#include <string>

namespace zam::platform {

// The path of the running program file, or argv0 when the system cannot
// tell (empty when argv0 is null).  On Windows it also removes what an
// earlier save left aside of that file (replaced_file_win32.h).
std::string locate_program_file(const char* argv0);

}  // namespace zam::platform
