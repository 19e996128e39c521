// Changing a few bytes of a file that cannot be replaced.
#pragma once

#include <string>
#include <string_view>

namespace zam::platform {

// Writes bytes at offset into the existing regular file at host_path itself,
// keeping its access and modification times, and syncs it.  For a change of a
// few bytes where no replacement can be made.  False with error set.
bool write_in_place(const std::string& host_path,
                    long offset,
                    std::string_view bytes,
                    std::string& error);

}  // namespace zam::platform
