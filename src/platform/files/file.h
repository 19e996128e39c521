// A file opened for raw byte access, and which file a path names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "platform/files/system_error_text.h"

namespace zam::platform {

// Which file a path names: the same device and inode is the same file,
// whatever links and names lead to it.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The file that host_path names, links followed; nullopt when there is none.
std::optional<FileIdentity> identity_of(const std::string& host_path);

// read_stream: a read of whatever the caller named, to its end, waiting as
// cat does: for a FIFO's writer in open(), and for the bytes of a pipe or a
// terminal in read().
enum class OpenMode { read_only, read_write, read_shared, read_stream };

// A raw file descriptor, owned.  Every failure leaves error() set to
// "path: reason".
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens a host path (already mapped).  read_shared is a plain read-only open:
  // POSIX has no DOS sharing modes, and other processes may write meanwhile.
  // A read never waits in open() for a FIFO's writer: the caller finds it is
  // not a regular file (is_regular) and refuses it.
  bool open(const std::string& host_path, OpenMode mode, bool keep_access_time = false);
  bool is_open() const {
    return fd_ >= 0;
  }
  void close();

  // Reads up to size bytes: reads again after a signal or a short read, until
  // size bytes or end of file.  Returns the bytes read, or -1 on error.
  long read(void* buffer, std::size_t size);
  // Reads up to size bytes from offset on, without moving the file position,
  // the same way; -1 on error, with error() left alone, so that threads may
  // read separate ranges of one file at once.
  long read_at(void* buffer, std::size_t size, long offset) const;
  // Writes all bytes or fails.
  bool write(const void* buffer, std::size_t size);
  bool seek(long offset);  // from the start
  long size() const;       // -1 on error
  bool is_regular() const;
  int descriptor() const {
    return fd_;
  }
  std::optional<FileIdentity> identity() const;
  // Sets error() for a failure the caller found.
  void fail(std::string reason) {
    error_ = std::move(reason);
  }

  const std::string& error() const {
    return error_;
  }
  const std::string& path() const {
    return path_;
  }

 private:
  int fd_ = -1;
  std::string path_;
  std::string error_;
};

// Reads a whole file; nullopt with error set on failure.  keep_access_time:
// where we may (our own file, or as root), the read leaves the access time
// alone, so that a save that fails changes nothing about the file.
std::optional<std::string> read_whole_file(const std::string& host_path,
                                           std::string* error,
                                           bool keep_access_time = false);

}  // namespace zam::platform
