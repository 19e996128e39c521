// FileLock on Windows: LockFileEx on a byte beyond any end of file.
#include <windows.h>

#include "platform/files/file.h"
#include "platform/files/file_lock.h"
#include "platform/files/private/handle_identity_win32.h"
#include "platform/files/wide_path_win32.h"

namespace zam::platform {
namespace {

// A byte far beyond any end of file: locking it excludes other lockers
// without keeping anyone from reading or writing the file itself, which a
// Windows byte-range lock on its contents would.
constexpr DWORD lock_offset_high = 0x40000000;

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
    OVERLAPPED where{};
    where.OffsetHigh = lock_offset_high;
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where) == 0) {
      error_ = win32_error_text(host_path, GetLastError());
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
