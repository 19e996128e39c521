// FileLock on Windows: LockFileEx on a byte beyond any end of file.
#include <windows.h>

#include <string>

#include "platform/files/file.h"
#include "platform/files/file_lock.h"
#include "platform/files/private/handle_identity_win32.h"
#include "platform/files/wide_path_win32.h"
#include "platform/process/wait_deadline.h"

namespace zam::platform {
namespace {

// A byte far beyond any end of file: locking it excludes other lockers
// without keeping anyone from reading or writing the file itself, which a
// Windows byte-range lock on its contents would.
constexpr DWORD lock_offset_high = 0x40000000;

// Takes the lock, trying again while another holds it for up to wait_ms, as
// every wait of a run is bounded.  False with GetLastError() set
// (ERROR_LOCK_VIOLATION when the wait ran out).
bool lock_within(HANDLE handle, int wait_ms) {
  constexpr DWORD retry_ms = 20;
  const ULONGLONG give_up = GetTickCount64() + static_cast<ULONGLONG>(wait_ms);
  for (;;) {
    OVERLAPPED where{};
    where.OffsetHigh = lock_offset_high;
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where) !=
        0) {
      return true;
    }
    const DWORD refused = GetLastError();
    if (refused != ERROR_LOCK_VIOLATION || GetTickCount64() >= give_up) {
      SetLastError(refused);
      return false;
    }
    Sleep(retry_ms);
  }
}

}  // namespace

bool FileLock::lock(const std::string& host_path) {
  unlock();
  error_.clear();
  for (;;) {
    const HANDLE handle = CreateFileW(wide_path(host_path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      error_ = win32_error_text(host_path, GetLastError());
      return false;
    }
    if (!lock_within(handle, wait_ms_left())) {
      const DWORD refused = GetLastError();
      error_ = refused == ERROR_LOCK_VIOLATION
                   ? host_path + ": another writer has held it past the " +
                         std::to_string(run_wait_limit_ms / 1000) +
                         " s that a run waits for others in all; not written"
                   : win32_error_text(host_path, refused);
      CloseHandle(handle);
      return false;
    }
    const std::optional<FileIdentity> held = identity_of_handle(handle);
    if (held && held == identity_of(host_path)) {
      held_ = reinterpret_cast<std::intptr_t>(handle);
      return true;
    }
    // Replaced while we waited: lock the file that is there now.
    CloseHandle(handle);
  }
}

std::optional<FileIdentity> FileLock::identity() const {
  if (held_ == -1) {
    return std::nullopt;
  }
  return identity_of_handle(reinterpret_cast<HANDLE>(held_));
}

void FileLock::unlock() {
  if (held_ != -1) {
    CloseHandle(reinterpret_cast<HANDLE>(held_));
    held_ = -1;
  }
}

}  // namespace zam::platform
