// The console run in memory: scripted keys, and end_process turned into an exception, so that
// code which ends the process can be run inside a test or a fuzz target.  Header-only and free
// of the test framework, so that fuzz/ can use it too.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/end_process.h"
#include "platform/backend/memory_backend.h"
#include "platform/console/console.h"

namespace zam::test {

// What the end-process hook below throws in place of exiting.
struct ProcessEnded {
  int code = 0;
};

// Resets console(), installs a fresh MemoryBackend with the given keys, and makes end_process
// throw ProcessEnded.  Returns the backend, which stays owned by the platform layer.
inline platform::MemoryBackend& use_memory_backend(std::vector<std::uint16_t> keys = {}) {
  auto fresh = std::make_unique<platform::MemoryBackend>();
  fresh->keys.assign(keys.begin(), keys.end());
  platform::MemoryBackend& result = *fresh;
  // Install first so that console() does not start the chosen backend.
  platform::install_backend(std::move(fresh));
  platform::console().reset();
  platform::set_end_process_hook([](int code) { throw ProcessEnded{code}; });
  return result;
}

}  // namespace zam::test
