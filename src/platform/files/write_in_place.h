// Changing a few bytes of a file that cannot be replaced.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/file.h"

namespace zam::platform {

// Writes bytes at offset into the existing regular file open for reading and
// writing as file, keeping its access and modification times, and syncs it.
// For a change of a few bytes where no replacement can be made.  Through the
// caller's own descriptor, on which it read what the file holds: the bytes
// land in that file, whatever has been done to its path since.  The room for
// them (the file-size limit among it) is had before the first old byte is
// touched, and a write that fails after it puts the old bytes back.  False
// with error set.
bool write_in_place(File& file, long offset, std::string_view bytes, std::string& error);

}  // namespace zam::platform
