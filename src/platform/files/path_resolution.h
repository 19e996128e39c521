// Which file a path really names.
#pragma once

#include <string>

namespace zam::platform {

// Resolves every symbolic link in path, as open() would, under the link rule
// (private/link_rule.h).  The last component need not exist (it is the file
// to create).  An entry of our own /proc/PID/fd is not followed: the path
// stops there (named_descriptor.h).  False with error ("link: reason" or
// "path: strerror") otherwise.  On Windows the system resolves its links as it opens a file,
// and the path comes back as it was.
bool resolve_path(const std::string& path, std::string& resolved, std::string& error);

}  // namespace zam::platform
