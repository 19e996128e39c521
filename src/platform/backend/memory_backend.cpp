/*
 * Hands out scripted key codes without ever blocking, taking those that key_waiting reports first,
 * and gives nullopt once both queues are empty.
 */
#include "platform/backend/memory_backend.h"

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

}  // namespace zam::platform
