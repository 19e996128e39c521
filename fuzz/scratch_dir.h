// A folder of the fuzz target's own for the files it writes, made once per
// process and removed as it exits.  In memory where /dev/shm exists, since
// every input may write a file there.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz_check.h"

namespace zam::fuzz {

inline const std::string& scratch_dir() {
  static const std::string dir = [] {
    char in_memory[] = "/dev/shm/zamfuzz.XXXXXX";
    char on_disk[] = "/tmp/zamfuzz.XXXXXX";
    const char* made = mkdtemp(in_memory);
    if (made == nullptr) {
      made = mkdtemp(on_disk);
    }
    FUZZ_CHECK(made != nullptr, "mkdtemp");
    return std::string(made);
  }();
  static const bool removed_at_exit = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratch_dir(), ec);
    });
    return true;
  }();
  static_cast<void>(removed_at_exit);
  return dir;
}

}  // namespace zam::fuzz
