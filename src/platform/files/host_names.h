// How DOS path components become host path names, one way per system:
// map_dos_path (dos_path.h) walks the components and asks here.
#pragma once

#include <optional>
#include <string>

namespace zam::platform {

// The host directory of a DOS drive that ZAM_DRIVE_<letter> does not map:
// on Windows the drive itself ("C:\"), on POSIX none.
std::optional<std::string> native_drive_root(char letter);
// A drive's host directory without trailing separators (a root stays whole).
std::string trim_host_root(std::string root);
// Where a path that starts with a separator starts: "/", or on Windows the
// root of the current drive ("\").
std::string host_root();
// Whether a path that starts with two separators names a network share
// (\\server\share\...), as on Windows; on POSIX it starts at "/" like any
// absolute path.
bool host_has_network_paths();
// directory and name joined with the host's separator; an empty directory
// is the current directory.
std::string join_host_path(const std::string& directory, const std::string& name);

// The characters that separate a host path's components: "/", and on
// Windows "\\" too.
const char* host_separators();
// Whether the system takes two names that differ only in letter case for one
// (Windows), so that they name one file.
bool host_names_ignore_case();

struct ComponentLookup {
  std::string path;   // directory joined with the entry's name
  std::string error;  // set when the name is ambiguous
};
// The entry of directory that a DOS name means.  POSIX: the exact name,
// else the one entry equal apart from ASCII letter case (two or more are an
// error naming them), else the name as given, for a file to be created.
// Windows: the name as given, since the file system compares names itself.
ComponentLookup look_up_component(const std::string& directory, const std::string& name);

}  // namespace zam::platform
