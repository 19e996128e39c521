// Rewriting a file's own bytes, for a file that a replacement would lose
// something of.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace zam::platform {

// Makes text the whole contents of the regular file open for writing as fd,
// which is target and was original when opened, and syncs it.  The file
// keeps its inode, and with it its owner, group, mode, links and
// attributes; with keep_times also its access and modification times.
// False with error ("target: reason").
bool rewrite_in_place(int fd,
                      std::string_view text,
                      const struct stat& original,
                      bool keep_times,
                      const std::string& target,
                      std::string& error);

}  // namespace zam::platform
