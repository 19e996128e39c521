// Files: raw byte access, DOS text-mode reading, and safe replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zam::platform {

// "path: strerror(errno)".
std::string system_error_text(const std::string& path, int error_number);

// Where a symbolic link lies, for the rule that decides whether to follow it.
struct LinkPlace {
  unsigned link_uid = 0;        // the link's owner
  unsigned directory_uid = 0;   // the owner of the directory holding it
  unsigned directory_mode = 0;  // that directory's mode bits
  unsigned our_uid = 0;         // the effective uid following it
};
// The kernel's protected-symlinks rule, applied whether or not the kernel is
// set to apply it: a link in a sticky, world-writable directory (such as /tmp
// or a shared bulletin folder) is followed only when it is ours or belongs to
// the directory's owner.  Anyone may plant a link there; following it would
// let them choose the file that we replace.
bool may_follow_link(const LinkPlace& place);

// Resolves every symbolic link in path, as open() would, under
// may_follow_link.  The last component need not exist (it is the file to
// create).  False with error ("link: reason" or "path: strerror") otherwise.
bool resolve_path(const std::string& path, std::string& resolved, std::string& error);

enum class OpenMode { read_only, read_write, read_shared };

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
  bool open(const std::string& host_path, OpenMode mode);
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

// Reads a whole file; nullopt with error set on failure.
std::optional<std::string> read_whole_file(const std::string& host_path, std::string* error);

// DOS text-mode line reader ("rt"): CR bytes dropped, a 0x1A byte ends the
// file, and each call gives at most max_chars characters of a line (the LF
// included when it fits), as fgets does with a buffer of max_chars + 1.
class TextReader {
 public:
  bool open(const std::string& host_path);
  // The next chunk, or nullopt at the end of the file.
  std::optional<std::string> next_chunk(std::size_t max_chars);
  const std::string& error() const {
    return file_.error();
  }

 private:
  bool fill();
  File file_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
};

// How a SafeWriter puts its file in place.
struct SafeWriterOptions {
  // The replacement gets the target's access and modification times.
  bool keep_times = false;
  // commit() syncs the new file before the rename and the directory after it,
  // so that the replacement survives a power loss.  Without it the rename
  // still lets a reader see the old file or the new one, never a mixture, and
  // a process that dies before commit() still leaves the old file; only a
  // crash of the whole machine soon after the commit may lose the new text.
  bool durable = true;
};

// Replaces a file safely: the new contents go to a temporary file in the same
// directory, which commit() renames over the target once it is complete (and,
// when durable, synced).  The target keeps its permission bits (and owner, as root) and,
// with keep_times, its access and modification times.  A target that exists
// and is not a regular file (a FIFO, /dev/null) is written directly.  If
// commit() is never called, or fails, the temporary file is removed and the
// target is untouched.
class SafeWriter {
 public:
  SafeWriter() = default;
  ~SafeWriter();
  SafeWriter(const SafeWriter&) = delete;
  SafeWriter& operator=(const SafeWriter&) = delete;

  // target_host_path: symlinks are resolved (under may_follow_link) and the
  // real file is replaced.
  // Fails, writing nothing, when an existing regular target has no write
  // permission bit for us (root counts as its owner, so a file without the
  // owner's write bit is read-only even to root, like the DOS attribute), or
  // when its directory cannot take the temporary file ("dir: reason").
  bool open(const std::string& target_host_path, SafeWriterOptions options);
  bool open(const std::string& target_host_path, bool keep_times = false) {
    return open(target_host_path, SafeWriterOptions{keep_times, true});
  }
  bool write(const void* buffer, std::size_t size);
  bool write(std::string_view text) {
    return write(text.data(), text.size());
  }
  // A hint that about `bytes` more bytes are coming: the file system may set
  // the space aside at once, and commit() gives back what was not written.
  // On ext4 this also spares the rename over an existing file the flush of
  // the new data to disk that it otherwise starts and waits for.  Nothing
  // fails when the space cannot be set aside.
  void reserve(std::uint64_t bytes);
  bool commit();
  void abort();

  bool is_open() const {
    return open_;
  }
  // The first failure, "path: reason"; later writes do nothing.
  const std::string& error() const {
    return error_;
  }
  bool failed() const {
    return !error_.empty();
  }

 private:
  bool open_ = false;
  bool direct_ = false;
  bool keep_times_ = false;
  bool durable_ = true;
  // What the existing target had, to be given to its replacement.
  bool have_original_ = false;
  unsigned original_mode_ = 0;
  unsigned original_uid_ = 0;
  unsigned original_gid_ = 0;
  long long original_atime_s_ = 0;
  long original_atime_ns_ = 0;
  long long original_mtime_s_ = 0;
  long original_mtime_ns_ = 0;
  int fd_ = -1;
  std::uint64_t written_ = 0;
  bool reserved_ = false;
  std::string target_;
  std::string temp_;
  std::string error_;
};

}  // namespace zam::platform
