// Hidden copies that a killed writer left beside the file it was replacing.
#pragma once

#include <string>

namespace zam::platform {

// The rule: a writer holds an exclusive lock (flock) on its hidden copy from
// the moment the copy is made until it has been renamed into place or
// removed, and the lock goes with the last process that holds it, however
// that ends.  So a hidden copy of base (a name that hidden_name(base) could
// give, which carries a mark that only we write) that is a regular file of
// our own uid whose lock can be taken has no writer left, and is removed.
// Nothing else is touched: not a copy that someone holds, not one we cannot
// open, not another user's, not any other name (other programs' temporary
// files, which hold no lock).  dir_fd: the directory, open.
void remove_abandoned_copies(int dir_fd, const std::string& base);

// Takes that lock on a copy just made, open for writing as fd, before anyone
// can have found it, on a read-only descriptor of its own (the writing one
// is closed before the rename): name is the copy's name in the directory
// open as dir_fd, or null for an unnamed one (O_TMPFILE).  The locked
// descriptor, or -1 with errno EWOULDBLOCK when someone else holds the lock
// (a writer that took the copy for abandoned, and removes it): then the
// caller makes another; or -1 with another errno (no descriptor to be had).
int lock_new_copy(int dir_fd, const char* name, int fd);

}  // namespace zam::platform
