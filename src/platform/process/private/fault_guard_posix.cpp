// A guarded read goes back to where it began when a page it touches is gone.
// The handler jumps out of the read with siglongjmp, which unwinds nothing:
// hence the rules of read_catching_faults, and why no lock, allocation or
// object with a destructor may be live at a read of the guarded bytes.
#include <csetjmp>
#include <cstdint>

#include "platform/process/private/bus_error_handler.h"
#include "platform/process/private/fault_guard.h"

namespace zam::platform {

namespace {

// The bytes of a mapped file that a thread is reading, and where it goes back
// to when one of their pages is gone.
struct FaultGuard {
  const void* begin = nullptr;
  const void* end = nullptr;
  sigjmp_buf back;
};
thread_local FaultGuard* active_guard = nullptr;

}  // namespace

void leave_faulted_read(const void* address) {
  FaultGuard* const guard = active_guard;
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  if (guard != nullptr && at >= reinterpret_cast<std::uintptr_t>(guard->begin) &&
      at < reinterpret_cast<std::uintptr_t>(guard->end)) {
    active_guard = nullptr;
    siglongjmp(guard->back, 1);
  }
}

bool read_catching_faults(const void* begin,
                          const void* end,
                          void (*read)(void* context),
                          void* context) {
  install_bus_error_handler();
  FaultGuard guard;
  guard.begin = begin;
  guard.end = end;
  FaultGuard* const outer = active_guard;
  // The signal mask is saved too: the handler runs with every signal
  // blocked, and going back from it must unblock them.
  if (sigsetjmp(guard.back, 1) != 0) {
    active_guard = outer;
    return false;
  }
  active_guard = &guard;
  read(context);
  active_guard = outer;
  return true;
}

}  // namespace zam::platform
