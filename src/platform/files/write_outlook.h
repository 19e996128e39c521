// What can be told of writing a file without writing anything: what a dry
// run says of each output it would write.
#pragma once

#include <string>

namespace zam::platform {

// host_path as an absolute path, "./" steps dropped; as it is when it is
// absolute already or the current directory cannot be read.
std::string absolute_host_path(const std::string& host_path);

// Why a file at host_path (its links resolved) could not be written, or ""
// when nothing says so: its folder is missing or is no folder, the name is a
// folder, the file is read-only (no write bit, as a run refuses it), or, on
// POSIX, the folder takes no new file and the file is not there to be
// rewritten in place.  Windows keeps who may write in access lists that only
// a write tells, so there a folder that exists is taken as writable.
std::string why_not_writable(const std::string& host_path);

}  // namespace zam::platform
