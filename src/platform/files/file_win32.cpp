// File on Windows: C runtime descriptors in binary mode, which share like
// POSIX opens (deny none).
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>

#include "platform/files/file.h"
#include "platform/files/private/handle_identity_win32.h"
#include "platform/files/wide_path_win32.h"

namespace zam::platform {
namespace {

// _read and _write take an unsigned count; larger requests go in pieces.
constexpr std::size_t max_io_bytes = 1u << 30;

}  // namespace

// keep_access_time: Windows moves no access time on a read worth keeping.
bool File::open(const std::string& host_path, OpenMode mode, bool) {
  close();
  path_ = host_path;
  error_.clear();
  // Deny none in every mode: GT keeps its files open while we read them.
  const int flags = _O_BINARY | _O_NOINHERIT | (mode == OpenMode::read_write ? _O_RDWR : _O_RDONLY);
  if (_wsopen_s(&fd_, wide_path(host_path).c_str(), flags, _SH_DENYNO, 0) != 0) {
    fd_ = -1;
    error_ = system_error_text(host_path, errno);
    return false;
  }
  return true;
}

void File::close() {
  if (fd_ >= 0) {
    _close(fd_);
    fd_ = -1;
  }
}

long File::read(void* buffer, std::size_t size) {
  if (fd_ < 0) {
    error_ = system_error_text(path_, EBADF);
    return -1;
  }
  char* p = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < size) {
    const std::size_t want = size - got < max_io_bytes ? size - got : max_io_bytes;
    const int n = _read(fd_, p + got, static_cast<unsigned>(want));
    if (n < 0) {
      error_ = system_error_text(path_, errno);
      return -1;
    }
    if (n == 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long>(got);
}

long File::read_at(void* buffer, std::size_t size, long offset) const {
  if (fd_ < 0 || offset < 0) {
    return -1;
  }
  // Each ReadFile names its own offset, so threads may read at once; the
  // file position moves too, which no reader mixing read() with it relies on.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  char* p = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < size) {
    const std::size_t want = size - got < max_io_bytes ? size - got : max_io_bytes;
    const unsigned long long at = static_cast<unsigned long long>(offset) + got;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD n = 0;
    if (ReadFile(handle, p + got, static_cast<DWORD>(want), &n, &where) == 0) {
      if (GetLastError() == ERROR_HANDLE_EOF) {
        break;
      }
      return -1;
    }
    if (n == 0) {
      break;
    }
    got += n;
  }
  return static_cast<long>(got);
}

bool File::seek(long offset) {
  if (fd_ < 0 || offset < 0) {
    error_ = system_error_text(path_, fd_ < 0 ? EBADF : EINVAL);
    return false;
  }
  if (_lseeki64(fd_, offset, SEEK_SET) < 0) {
    error_ = system_error_text(path_, errno);
    return false;
  }
  return true;
}

long File::size() const {
  if (fd_ < 0) {
    return -1;
  }
  const long long size = _filelengthi64(fd_);
  return size < 0 || size > LONG_MAX ? -1 : static_cast<long>(size);
}

std::optional<FileIdentity> identity_of(const std::string& host_path) {
  const HANDLE handle = CreateFileW(wide_path(host_path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  std::optional<FileIdentity> identity = identity_of_handle(handle);
  CloseHandle(handle);
  return identity;
}

std::optional<FileIdentity> File::identity() const {
  if (fd_ < 0) {
    return std::nullopt;
  }
  return identity_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)));
}

bool File::is_regular() const {
  struct _stat64 st {};
  return fd_ >= 0 && _fstat64(fd_, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

}  // namespace zam::platform
