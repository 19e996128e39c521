// File and SafeWriter on Windows: C runtime descriptors in binary mode, which
// share like POSIX opens (deny none), and MoveFileExW for the replacement.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdint>

#include "platform/files/fd_io.h"
#include "platform/files/files.h"
#include "platform/files/replaced_file_win32.h"
#include "platform/files/wide_path_win32.h"

namespace zam::platform {
namespace {

// Room for the temporary name's "." and ".XXXXXX" within a 255-character name.
constexpr std::size_t max_temp_base_chars = 200;

// Tries at a free temporary name before giving up.
constexpr int max_temp_tries = 100;

// _read and _write take an unsigned count; larger requests go in pieces.
constexpr std::size_t max_io_bytes = 1u << 30;

// The folder part of a path, in a form that join() can extend. "a\b" gives "a", "C:\f" gives "C:\"
// and "\f" gives "\", since a root without its slash would mean another place. "C:f" gives "C:",
// the current folder of that drive, and a bare "f" gives ".".
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) {
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  }
  if (slash == 0 || (slash == 2 && path[1] == ':')) {
    return path.substr(0, slash + 1);
  }
  return path.substr(0, slash);
}

// The colon counts as a separator too, so "C:f" gives "f" and the drive never ends up inside the
// temporary name. A path that ends in a separator gives an empty name.
std::string base_name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// No backslash goes in after a colon: "C:" and "f" must make "C:f", relative to the drive's
// current folder, while "C:\f" would be a file in its root.
std::string join(const std::string& directory, const std::string& name) {
  if (!directory.empty() &&
      (directory.back() == '\\' || directory.back() == '/' || directory.back() == ':')) {
    return directory + name;
  }
  return directory + "\\" + name;
}

// A name for the temporary file: the counter and the process and clock keep
// two writers apart, and O_EXCL settles the rest.
std::string temporary_name(const std::string& directory, const std::string& base, int attempt) {
  static unsigned counter = 0;
  // The unsigned product wraps, which is harmless, as the result need only differ from call to
  // call and not be unpredictable.
  const unsigned long long mix = (static_cast<unsigned long long>(GetCurrentProcessId()) << 20) ^
                                 GetTickCount64() ^ (++counter * 2654435761u) ^
                                 static_cast<unsigned>(attempt);
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string suffix;
  unsigned long long rest = mix;
  // Six base-36 digits, lowest first: a mix of 37 gives '1', then '1', then four zeros, so
  // "110000". What is left of the mix after six digits is dropped.
  for (int i = 0; i < 6; ++i) {
    suffix += digits[rest % 36];
    rest /= 36;
  }
  return join(directory, "." + base + "." + suffix);
}

// How many names the file has; 1 when that cannot be told.
unsigned hard_links_of(const std::wstring& path) {
  // An access of 0 asks for metadata only, which works even while others hold the file open, and
  // FILE_FLAG_BACKUP_SEMANTICS lets the call open folders as well.
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return 1;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return known && info.nNumberOfLinks > 0 ? static_cast<unsigned>(info.nNumberOfLinks) : 1;
}

}  // namespace

// No sticky world-writable folders here, and the links Windows has (reparse
// points) are resolved by the system as it opens the file.
bool may_follow_link(const LinkPlace&) {
  return true;
}

// The path comes back unchanged and the error text is left alone, as the system follows links
// itself when the file is opened.
bool resolve_path(const std::string& path, std::string& resolved, std::string&) {
  resolved = path;
  return true;
}

// ---------------------------------------------------------------------------
// File

// keep_access_time: Windows moves no access time on a read worth keeping.
bool File::open(const std::string& host_path, OpenMode mode, bool) {
  // An object can be opened again: the old descriptor goes first. path_ is set before the attempt,
  // so later messages name the new file even when the open fails.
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

// May be called repeatedly: fd_ is -1 whenever nothing is open, and the other methods test for
// that.
void File::close() {
  if (fd_ >= 0) {
    _close(fd_);
    fd_ = -1;
  }
}

// Reads from the file position until the buffer is full or the file ends. A count below size
// therefore means end of file, and 0 means there was nothing left. An error gives -1 even when
// earlier pieces had arrived.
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

// Like read(), it returns a short count at end of file and -1 on failure, but being const it
// leaves error_ untouched, so a caller gets no text for the failure.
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
    // The position is computed in 64 bits and split into two halves for the call: 0x100000005
    // becomes Offset 5 and OffsetHigh 1.
    const unsigned long long at = static_cast<unsigned long long>(offset) + got;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD n = 0;
    if (ReadFile(handle, p + got, static_cast<DWORD>(want), &n, &where) == 0) {
      // With an explicit offset, ReadFile reports a start at or past the end as this error and not
      // as a zero count. It is a normal end here, and the bytes gathered so far are returned.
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

// A position past the end is accepted; the next read() there simply returns 0.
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
  // A long has 32 bits on Windows, so a file of 2147483648 bytes or more gives -1, the same answer
  // as a closed file or a failed query.
  return size < 0 || size > LONG_MAX ? -1 : static_cast<long>(size);
}

namespace {

// Volume serial number and file index together tell whether two handles reach the same file,
// whatever names were used. The index joins two 32-bit halves: high 1 and low 2 give 0x100000002.
// The handle stays the caller's to close.
std::optional<FileIdentity> identity_of_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &info) == 0) {
    return std::nullopt;
  }
  return FileIdentity{
      info.dwVolumeSerialNumber,
      (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

// Looks the name up afresh, so it tells which file bears the name now, while File::identity()
// tells which file was opened. FileLock::lock() depends on that difference.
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
  // The handle still belongs to the descriptor and must not be closed here.
  return identity_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)));
}

// Overwrites bytes inside an existing file. Without _O_CREAT a missing file is an error, and
// without _O_TRUNC everything outside the written range stays: two bytes at offset 4 change only
// bytes 4 and 5.
bool write_in_place(const std::string& host_path,
                    long offset,
                    std::string_view bytes,
                    std::string& error) {
  int fd = -1;
  if (_wsopen_s(&fd, wide_path(host_path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                0) != 0) {
    error = system_error_text(host_path, errno);
    return false;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  FILETIME created{};
  FILETIME accessed{};
  FILETIME written{};
  // Taken before the write, which would move the write time. If the times cannot be read, the
  // write goes ahead and they are just not put back.
  const bool have_times = GetFileTime(handle, &created, &accessed, &written) != 0;
  bool ok = _lseeki64(fd, offset, SEEK_SET) == offset && write_all(fd, bytes.data(), bytes.size());
  if (!ok) {
    error = system_error_text(host_path, errno);
  }
  // The null pointer leaves the creation time as it is. The result is not checked: a time that
  // cannot be restored does not make the write fail.
  if (ok && have_times) {
    SetFileTime(handle, nullptr, &accessed, &written);
  }
  // Comes after the times are set, and a failed flush counts as a failed write although the bytes
  // have been handed to the system.
  if (ok && _commit(fd) != 0) {
    error = system_error_text(host_path, errno);
    ok = false;
  }
  // This closes the underlying handle too, so there is no CloseHandle for it.
  _close(fd);
  return ok;
}

// False for a closed file, a failed query, and for devices and pipes.
bool File::is_regular() const {
  struct _stat64 st {};
  return fd_ >= 0 && _fstat64(fd_, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

// ---------------------------------------------------------------------------
// SafeWriter

bool SafeWriter::open(const std::string& target_host_path, SafeWriterOptions options) {
  // Drops whatever an earlier open() left unfinished, including its temporary file. The search for
  // a free name below also needs this, as it runs only while temp_ is empty.
  abort();
  error_.clear();
  keep_times_ = options.keep_times;
  durable_ = options.durable;
  written_ = 0;
  direct_ = false;
  would_lose_ = false;
  route_ = WriteRoute::replace;
  in_place_text_.clear();
  have_original_ = false;
  target_ = target_host_path;

  ReplaceFacts facts;
  facts.rewrite_in_place = options.rewrite_in_place;
  const std::wstring wide_target = wide_path(target_);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(wide_target.c_str(), GetFileExInfoStandard, &data) != 0) {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      error_ = system_error_text(target_, EISDIR);
      return false;
    }
    // Refused here, before a temporary file is made, so nothing needs undoing.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      error_ = system_error_text(target_, EACCES);
      return false;
    }
    have_original_ = true;
    original_mode_ = data.dwFileAttributes;
    // The three FILETIMEs, 100 ns since 1601, in the fields for the times.
    original_atime_s_ = static_cast<long long>(
        (static_cast<unsigned long long>(data.ftLastAccessTime.dwHighDateTime) << 32) |
        data.ftLastAccessTime.dwLowDateTime);
    original_mtime_s_ = static_cast<long long>(
        (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime);
    // These two fields carry the halves of the creation time, low and then high;
    // set_original_times() puts them back together in the same order.
    original_uid_ = data.ftCreationTime.dwLowDateTime;
    original_gid_ = data.ftCreationTime.dwHighDateTime;
    facts.target_exists = true;
    facts.links = hard_links_of(wide_target);
    // ReplaceFileW gives the new file the target's attributes and security.
  } else {
    // Read at once, before another call can change it. A name that is not found is no error: it
    // goes on below as a new file, with have_original_ still false.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      // A device (NUL, a printer port) takes the bytes as they come.
      if (_wsopen_s(&fd_, wide_target.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                    0) == 0) {
        direct_ = true;
        open_ = true;
        return true;
      }
      fd_ = -1;
      error_ = win32_error_text(target_, error);
      return false;
    }
  }

  // The temporary file sits beside its target, so that putting it in place is a rename within one
  // volume and not a copy.
  const std::string directory = directory_of(target_);
  std::string base = base_name_of(target_);
  if (base.size() > max_temp_base_chars) {
    base.resize(max_temp_base_chars);
  }
  for (int attempt = 0; attempt < max_temp_tries && temp_.empty(); ++attempt) {
    const std::string name = temporary_name(directory, base, attempt);
    if (_wsopen_s(&fd_, wide_path(name).c_str(),
                  _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                  _S_IREAD | _S_IWRITE) == 0) {
      temp_ = name;
    } else {
      fd_ = -1;
      // Only a name already taken is worth another try. Other errors, such as a missing folder or
      // denied access, would meet the next name too, and errno keeps the cause for the message
      // below.
      if (errno != EEXIST) {
        break;
      }
    }
  }
  facts.replacement_made = !temp_.empty();
  std::string why = facts.replacement_made ? std::string() : system_error_text(directory, errno);
  route_ = choose_write_route(facts);
  if (route_ == WriteRoute::replace) {
    open_ = true;
    return true;
  }
  // The replacement is not used: it goes, and nothing of it stays.
  if (facts.replacement_made) {
    why = target_ + ": a new file here would not keep its links";
  }
  // Closes and deletes the temporary file but leaves route_ alone, which the next test still
  // needs.
  abort();
  if (route_ == WriteRoute::in_place) {
    // Opened without _O_TRUNC: the old contents stay until commit_in_place() writes, so an abort()
    // before that leaves the target as it was.
    if (_wsopen_s(&fd_, wide_target.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0) ==
        0) {
      open_ = true;
      return true;
    }
    fd_ = -1;
    why = system_error_text(target_, errno);
  }
  error_ = why;
  // Set only when an existing target was refused, not when opening it in place failed or when a
  // new file could not be made.
  would_lose_ = route_ == WriteRoute::refuse && facts.target_exists;
  return false;
}

// Finishes the write by the route that open() chose. For a replacement the order is times, flush,
// close, rename; until the rename the target is untouched, and a failure before it ends in
// abort(), which removes the temporary file.
bool SafeWriter::commit() {
  if (!open_) {
    // An error from a failed open() is kept, as it says more than a bad descriptor would.
    if (error_.empty()) {
      error_ = system_error_text(target_, EBADF);
    }
    return false;
  }
  if (failed()) {
    abort();
    return false;
  }
  if (route_ == WriteRoute::in_place) {
    return commit_in_place();
  }
  // A device has no temporary file and no times to restore; closing it is all that remains, and
  // its error still counts.
  if (direct_) {
    const int fd = fd_;
    fd_ = -1;
    open_ = false;
    if (_close(fd) != 0) {
      error_ = system_error_text(target_, errno);
      return false;
    }
    return true;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  // Before the flush, so that a durable commit flushes the times as well.
  if (!set_original_times()) {
    abort();
    return false;
  }
  if (durable_ && FlushFileBuffers(handle) == 0) {
    error_ = win32_error_text(target_, GetLastError());
    abort();
    return false;
  }
  // fd_ is cleared before the close, so that abort() cannot close the same descriptor again if
  // _close reports an error. The close itself must precede the rename: the descriptor was opened
  // without delete sharing, which blocks renaming the file.
  const int fd = fd_;
  fd_ = -1;
  if (_close(fd) != 0) {
    error_ = system_error_text(target_, errno);
    abort();
    return false;
  }
  std::string reason;
  if (!replace_file(temp_, target_, durable_, &reason)) {
    error_ = reason;
    abort();
    return false;
  }
  // The temporary name is gone after the rename; forgetting it keeps a later abort() from trying
  // to delete it.
  temp_.clear();
  open_ = false;
  if (have_original_) {
    // Hidden, system and archive as they were.
    SetFileAttributesW(wide_path(target_).c_str(), original_mode_ & ~FILE_ATTRIBUTE_NORMAL);
  }
  return true;
}

// Works on the open descriptor, so it must run before the close. Having nothing to restore, for a
// new file or without keep_times_, counts as success.
bool SafeWriter::set_original_times() {
  if (!keep_times_ || !have_original_) {
    return true;
  }
  // After the last write, which would move the write time again.
  const auto filetime = [](unsigned long long ticks) {
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  };
  const FILETIME created{original_uid_, original_gid_};
  const FILETIME accessed = filetime(static_cast<unsigned long long>(original_atime_s_));
  const FILETIME modified = filetime(static_cast<unsigned long long>(original_mtime_s_));
  if (SetFileTime(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), &created, &accessed, &modified) ==
      0) {
    error_ = win32_error_text(target_, GetLastError());
    return false;
  }
  return true;
}

// The text was held in in_place_text_ until now, and this first write changes the target itself.
// The cut comes last: 4 bytes written over a 10-byte file leave 6 old ones, which _chsize_s
// removes.
bool SafeWriter::commit_in_place() {
  // Truncate, write, flush: the file stays the same file, with its links,
  // attributes and security.
  bool ok = _lseeki64(fd_, 0, SEEK_SET) == 0 &&
            write_all(fd_, in_place_text_.data(), in_place_text_.size()) &&
            _chsize_s(fd_, static_cast<long long>(in_place_text_.size())) == 0;
  if (!ok) {
    error_ = system_error_text(target_, errno);
  }
  in_place_text_.clear();
  // clear() alone may keep the buffer's memory, and the text can be as large as the file.
  in_place_text_.shrink_to_fit();
  ok = ok && set_original_times();
  if (ok && durable_ && _commit(fd_) != 0) {
    error_ = system_error_text(target_, errno);
    ok = false;
  }
  const int fd = fd_;
  fd_ = -1;
  open_ = false;
  // A failed close is reported only if nothing failed before, so the first cause stays in error_.
  if (_close(fd) != 0 && ok) {
    error_ = system_error_text(target_, errno);
    ok = false;
  }
  return ok;
}

// Closes before deleting, since the open descriptor does not share deletion and DeleteFileW would
// fail. In direct and in-place mode temp_ is empty, so the target itself is never deleted. error_
// stays for the caller to read.
void SafeWriter::abort() {
  if (fd_ >= 0) {
    _close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    DeleteFileW(wide_path(temp_).c_str());
    temp_.clear();
  }
  open_ = false;
}

// ---------------------------------------------------------------------------
// FileLock

namespace {

// A byte far beyond any end of file: locking it excludes other lockers
// without keeping anyone from reading or writing the file itself, which a
// Windows byte-range lock on its contents would.
constexpr DWORD lock_offset_high = 0x40000000;

}  // namespace

bool FileLock::lock(const std::string& host_path) {
  // Windows ties such a lock to its handle: locking the same file again through a second handle
  // would wait for our own first one.
  unlock();
  error_.clear();
  for (;;) {
    // Delete sharing lets others rename or replace the file while the handle is open, which is why
    // the identity is checked once the lock is held.
    const HANDLE handle = CreateFileW(wide_path(host_path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      error_ = win32_error_text(host_path, GetLastError());
      return false;
    }
    OVERLAPPED where{};
    where.OffsetHigh = lock_offset_high;
    // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the present holder lets go. The range
    // is a single byte.
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where) == 0) {
      error_ = win32_error_text(host_path, GetLastError());
      CloseHandle(handle);
      return false;
    }
    const std::optional<FileIdentity> held = identity_of_handle(handle);
    // Suppose we waited on file A and its holder put file B under the name: the handle still
    // reaches A while the path gives B, so the lock on A would exclude nobody who opens the path
    // now. Only a match ends the loop with the lock held.
    if (held && held == identity_of(host_path)) {
      held_ = reinterpret_cast<std::intptr_t>(handle);
      return true;
    }
    // Replaced while we waited: lock the file that is there now.
    CloseHandle(handle);
  }
}

// Closing the handle releases the lock with it. A held_ of -1 means no lock, so calling this again
// does nothing.
void FileLock::unlock() {
  if (held_ != -1) {
    CloseHandle(reinterpret_cast<HANDLE>(held_));
    held_ = -1;
  }
}

}  // namespace zam::platform
