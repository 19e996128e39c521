// DOS paths on a Linux host.  GT's files and the bulletin paths are DOS paths
// (upper-cased, backslashes, drive letters); every file open maps them here.
#pragma once

#include <string>
#include <string_view>

namespace zam::platform {

// What a DOS path holds, by DOS path rules (leading blanks skipped; '\' and '/'
// separate; "." and ".." as the last component leave no file name).
struct DosPathParts {
  bool drive = false;
  bool directory = false;
  bool file_name = false;
  bool extension = false;
};
DosPathParts analyse_dos_path(std::string_view path);

// The editor's full-path test: drive, directory and file name, and an
// extension too when need_extension.
bool is_full_dos_path(std::string_view path, bool need_extension);

struct HostPath {
  bool ok = false;
  std::string path;  // the host path when ok
  // Why not, when !ok, e.g. "drive C: is not mapped (set ZAM_DRIVE_C to a directory)".
  std::string error;
};

// Maps a DOS path to a host path.  "X:" takes the directory in ZAM_DRIVE_X;
// no drive means a host path (absolute with a leading '/' or '\', and on
// Windows \\server\share\... a network share, else relative to the current
// directory).  "." is dropped and ".." never climbs above the drive's root
// (or the share).  Each component is looked up exactly, then by an
// ASCII case-insensitive match in its directory; two or more such matches and
// no exact one is an error naming them.  A last component that does not exist
// keeps the name as given, so that it can be created; so does a missing
// directory, and the open then fails on it.  Leading blanks are skipped, as
// the full-path test skips them, and the path ends at a NUL.  A relative path
// without a drive climbs above the current directory with "..", as on the
// host.
HostPath map_dos_path(std::string_view dos_path);

}  // namespace zam::platform
