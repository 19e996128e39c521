// Other users' FIFOs and files in a shared folder.
#pragma once

#include <sys/stat.h>

#include <string>

namespace zam::platform {

// The kernel's protected_fifos and protected_regular rules, applied as the
// link rule (may_follow_link) is, whether or not the kernel is set to apply
// them: in a sticky folder that everyone may write, a FIFO or file that
// belongs neither to us nor to the folder's owner was put there by someone
// else, for us to write into (a FIFO that they hold open without reading, a
// file of theirs that we would give our text).  st: the file's status;
// dir_fd: its folder, open.  False with error, which says whose file it is,
// when it may not be written.
bool may_write_in_folder(int dir_fd,
                         const struct stat& st,
                         const std::string& target,
                         std::string& error);

}  // namespace zam::platform
