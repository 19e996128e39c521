// The last step of a replacement: the new file, unnamed until now, takes the
// target's name.
#pragma once

#include <string>

namespace zam::platform {

// Gives the unnamed file open for writing as fd (O_TMPFILE) the name base in
// the directory open as dir_fd: straight in when no file of that name is
// there (replacing false) and none has come meanwhile, else linked in under a
// hidden name that is then renamed over base.  fd is then a path descriptor
// (O_PATH) of the same file, for the caller to close: a program file still
// open for writing when it appears at its path could not be started
// (ETXTBSY).  Call with the catchable signals blocked, so that none lands
// between the link and the rename.  A SIGKILL there leaves the old file
// whole and the hidden copy beside it, locked for as long as this process
// lives, and so removed by the next writer (abandoned_copies_posix.h).
// Returns 0 once the file is in place, else the errno of the step that
// failed.
int link_into_place(int dir_fd, int& fd, const std::string& base, bool replacing);

}  // namespace zam::platform
