#include "platform/backend/memory_backend.h"

#include "platform/process/process.h"

namespace zam::platform {

void MemoryBackend::start(Console& console) {
  console.set_observer(this);
}

std::optional<std::uint16_t> MemoryBackend::wait_key() {
  std::deque<std::uint16_t>& source = typed_ahead.empty() ? keys : typed_ahead;
  if (source.empty()) {
    return std::nullopt;
  }
  const std::uint16_t key = source.front();
  source.pop_front();
  return key;
}

MemoryBackend& use_memory_backend(std::vector<std::uint16_t> keys) {
  auto fresh = std::make_unique<MemoryBackend>();
  fresh->keys.assign(keys.begin(), keys.end());
  MemoryBackend& result = *fresh;
  // Install first so that console() does not start the chosen backend.
  install_backend(std::move(fresh));
  console().reset();
  set_end_process_hook([](int code) { throw ProcessEnded{code}; });
  return result;
}

}  // namespace zam::platform
