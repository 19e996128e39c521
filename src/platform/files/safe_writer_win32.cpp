// The steps of a SafeWriter's routes on Windows (private/safe_writer_win32.h).
#include "platform/files/private/safe_writer_win32.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/replaced_file_win32.h"
#include "platform/files/system_error_text.h"
#include "platform/files/wide_path_win32.h"
#include "platform/process/clock.h"
#include "platform/process/fd_io.h"
#include "platform/process/signals.h"
#include "platform/process/wait_deadline.h"

namespace zam::platform {
namespace {

// Room for the temporary name's "." and ".XXXXXX" within a 255-character name.
constexpr std::size_t max_temp_base_chars = 200;

// Tries at a free temporary name before giving up.
constexpr int max_temp_tries = 100;

// How long a bulletin that another program holds open (a caller reading it
// on another node) is waited for before it is rewritten in place, within
// what is left of the run's waits, and how often it is tried meanwhile.  A
// caller's read of a bulletin takes seconds.
constexpr int held_target_wait_ms = 10000;
constexpr int held_target_retry_ms = 200;

std::string held_for_text(long long waited_ms) {
  return "held open by another program for " + std::to_string(waited_ms / 1000) + " s";
}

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

std::string base_name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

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
  const unsigned long long mix = (static_cast<unsigned long long>(GetCurrentProcessId()) << 20) ^
                                 GetTickCount64() ^ (++counter * 2654435761u) ^
                                 static_cast<unsigned>(attempt);
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string suffix;
  unsigned long long rest = mix;
  for (int i = 0; i < 6; ++i) {
    suffix += digits[rest % 36];
    rest /= 36;
  }
  return join(directory, "." + base + "." + suffix);
}

}  // namespace

bool WindowsWriter::make_replacement(ReplaceFacts& facts, std::string& error) {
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
      if (errno != EEXIST) {
        break;
      }
    }
  }
  facts.replacement_made = !temp_.empty();
  if (!facts.replacement_made) {
    error = system_error_text(directory, errno);
  }
  return facts.replacement_made;
}

void WindowsWriter::discard_replacement() {
  if (fd_ >= 0) {
    _close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    DeleteFileW(wide_path(temp_).c_str());
    temp_.clear();
  }
}

bool WindowsWriter::open_direct(std::string& error) {
  if (_wsopen_s(&fd_, wide_path(target_).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                0) != 0) {
    fd_ = -1;
    error = win32_error_text(target_, attribute_error_);
    return false;
  }
  return true;
}

bool WindowsWriter::open_in_place(std::string& error) {
  if (_wsopen_s(&fd_, wide_path(target_).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                0) != 0) {
    fd_ = -1;
    error = system_error_text(target_, errno);
    return false;
  }
  return true;
}

bool WindowsWriter::write(const void* buffer, std::size_t size, std::string& error) {
  if (!write_all(fd_, buffer, size)) {
    error = system_error_text(target_, errno);
    return false;
  }
  return true;
}

bool WindowsWriter::close(std::string& error) {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && _close(fd) != 0) {
    error = system_error_text(target_, errno);
    return false;
  }
  return true;
}

bool WindowsWriter::put_back_times(std::string& error) {
  if (!options_.keep_times || !have_original_) {
    return true;
  }
  // After the last write, which would move the write time again.
  if (SetFileTime(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), &original_.ftCreationTime,
                  &original_.ftLastAccessTime, &original_.ftLastWriteTime) == 0) {
    error = win32_error_text(target_, GetLastError());
    return false;
  }
  return true;
}

bool WindowsWriter::finish_replacement(std::uint64_t, std::string& error) {
  return put_back_times(error);
}

bool WindowsWriter::put_in_place(std::string& error) {
  if (!close(error)) {
    return false;
  }
  std::string reason;
  const long long started = coarse_monotonic_ms();
  bool replaced = replace_file(temp_, target_, options_.durable, &reason);
  bool held = false;
  const long long give_up = started + std::min(held_target_wait_ms, wait_ms_left());
  while (!replaced && (held = held_without_delete_sharing(target_)) &&
         coarse_monotonic_ms() < give_up) {
    sleep_ms(held_target_retry_ms);
    replaced = replace_file(temp_, target_, options_.durable, &reason);
  }
  if (!replaced) {
    if (held) {
      return rewrite_held_target(coarse_monotonic_ms() - started, error);
    }
    error = reason;
    return false;
  }
  temp_.clear();
  if (have_original_) {
    // Hidden, system and archive as they were.
    SetFileAttributesW(wide_path(target_).c_str(),
                       original_.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL);
  }
  return true;
}

bool WindowsWriter::rewrite_held_target(long long waited_ms, std::string& error) {
  std::string text;
  int in = -1;
  if (_wsopen_s(&in, wide_path(temp_).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                0) != 0) {
    error = system_error_text(temp_, errno);
    return false;
  }
  char buffer[65536];
  int got = 0;
  while ((got = _read(in, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  _close(in);
  if (got < 0) {
    error = system_error_text(temp_, errno);
    return false;
  }
  if (!open_in_place(error)) {
    error = target_ + ": " + held_for_text(waited_ms) + ", which shares no writing: not written";
    return false;
  }
  // As SafeWriter's own in-place route: the room first, then the old bytes
  // overwritten with no signal between.
  if (!reserve(text, error)) {
    return false;
  }
  hold_fatal_signals();
  const bool rewritten = overwrite(text, error) && finish_rewrite(error);
  release_fatal_signals();
  if (!rewritten || !sync_file(error) || !close(error)) {
    return false;
  }
  discard_replacement();
  notice_ = target_ + ": " + held_for_text(waited_ms) + ": rewritten in place";
  return true;
}

bool WindowsWriter::reserve(std::string_view text, std::string& error) {
  // The clusters for the new text, set aside without moving the end of the
  // file.  An allocation below the file's size would cut it short.
  const long long size = _filelengthi64(fd_);
  if (size < 0 || static_cast<unsigned long long>(size) >= text.size()) {
    return true;
  }
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = static_cast<LONGLONG>(text.size());
  if (SetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), FileAllocationInfo,
                                 &room, sizeof room) == 0) {
    const DWORD code = GetLastError();
    // A file system that cannot set clusters aside (Wine's, some network
    // shares) is written as before, without the reservation: refusing would
    // leave such a bulletin never rewritten.
    if (code == ERROR_CALL_NOT_IMPLEMENTED || code == ERROR_NOT_SUPPORTED ||
        code == ERROR_INVALID_FUNCTION) {
      return true;
    }
    error = win32_error_text(target_, code);
    return false;
  }
  return true;
}

bool WindowsWriter::overwrite(std::string_view text, std::string& error) {
  if (_lseeki64(fd_, 0, SEEK_SET) != 0 || !write_all(fd_, text.data(), text.size()) ||
      _chsize_s(fd_, static_cast<long long>(text.size())) != 0) {
    error = system_error_text(target_, errno);
    return false;
  }
  return true;
}

// Windows keeps the attributes and security of a file written in place, and
// has no set-id bits to lose.
bool WindowsWriter::finish_rewrite(std::string& error) {
  return put_back_times(error);
}

bool WindowsWriter::sync_file(std::string& error) {
  if (FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd_))) == 0) {
    error = win32_error_text(target_, GetLastError());
    return false;
  }
  return true;
}

// replace_file writes the rename through when asked to be durable.
void WindowsWriter::sync_directory() {}

void WindowsWriter::abort() {
  discard_replacement();
}

std::unique_ptr<WriterSystem> make_writer_system(const SafeWriterOptions& options) {
  return std::make_unique<WindowsWriter>(options);
}

}  // namespace zam::platform
