// A shared library loaded while the program runs, for a service that only
// some runs use: a library linked in would be loaded, with everything it
// needs, at every start.
#pragma once

#include <string>

namespace zam::platform {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads the library by its file name (searched as the system's loader
  // does, e.g. "libansilove.so.1").  False, with error() set, when it cannot
  // be loaded or another library is already held.
  bool open(const std::string& file_name);
  // The address of the named function or object, or null, with error() set,
  // when the library holds none.
  void* symbol(const char* name);
  bool is_open() const {
    return handle_ != nullptr;
  }
  // "file: reason" from the loader.
  const std::string& error() const {
    return error_;
  }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace zam::platform
