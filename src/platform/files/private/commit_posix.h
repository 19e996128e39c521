// The last step of a replacement over an existing file, done by a child
// process so that no kill of ours can stop it half-way.
#pragma once

#include <string>

namespace zam::platform {

// Puts the unnamed file open as fd (O_TMPFILE) in the place of base in the
// directory open as dir_fd: links it in under a hidden name and renames that
// over base.  Both are done by a child process in a process group of its
// own, so that a SIGKILL of ours, or of our whole group, in between (which
// no handler sees) cannot leave the hidden name behind: the child finishes
// the rename whatever happens to us.  Where no process can be made (no free
// process slot), they are done in this one.  Call with every signal
// blocked, so that none is handled in the child.  The child's exit is waited
// for, so that nothing of ours is at work once this returns.  Returns 0 once
// the file is in
// place, else the errno of the step that failed, as the one that did the
// steps tells it (not what the name shows afterwards, which another writer
// may have changed).
int commit_through_child(int dir_fd, int fd, const std::string& base);

// Gives the unnamed file open for writing as fd the name base in the
// directory open as dir_fd: straight in when no file of that name is there
// (replacing false) and none has come meanwhile, else through
// commit_through_child.  fd is then a path descriptor (O_PATH) of the same
// file, for the caller to close: a program file still open for writing when it
// appears at its path could not be started (ETXTBSY).  Returns 0 once the
// file is in place, else the errno of the step that failed.
int link_into_place(int dir_fd, int& fd, const std::string& base, bool replacing);

}  // namespace zam::platform
