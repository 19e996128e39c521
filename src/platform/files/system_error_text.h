// How a failed system call is reported.
#pragma once

#include <string>

namespace zam::platform {

// "path: strerror(errno)", and for a run out of file descriptors, what to
// change.
std::string system_error_text(const std::string& path, int error_number);

}  // namespace zam::platform
