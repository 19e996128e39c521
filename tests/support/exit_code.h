// Code under test that may end the process, run in the test process.
#pragma once

#include <functional>
#include <optional>

#include "memory_console.h"

namespace zam::test {

// Runs body with end_process hooked to throw (as the memory backend sets it up) and returns the
// code the process would have ended with, or nullopt when body returned instead.
inline std::optional<int> exit_code_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProcessEnded& ended) {
    return ended.code;
  }
  return std::nullopt;
}

}  // namespace zam::test
