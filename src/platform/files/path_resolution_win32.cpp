#include "platform/files/path_resolution.h"

namespace zam::platform {

// The links Windows has (reparse points) are resolved by the system as it
// opens the file.
bool resolve_path(const std::string& path, std::string& resolved, std::string&) {
  resolved = path;
  return true;
}

}  // namespace zam::platform
