// Files: raw byte access, DOS text-mode reading, and safe replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// Which file a path names: the same device and inode is the same file,
// whatever links and names lead to it.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The file that host_path names, links followed; nullopt when there is none.
std::optional<FileIdentity> identity_of(const std::string& host_path);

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

// Writes bytes at offset into the existing regular file at host_path itself,
// keeping its access and modification times, and syncs it.  For a change of a
// few bytes where no replacement can be made.  False with error set.
bool write_in_place(const std::string& host_path,
                    long offset,
                    std::string_view bytes,
                    std::string& error);

// DOS text-mode line reader ("rt"): CR bytes dropped, a 0x1A byte ends the
// file, and each call gives at most max_chars characters of a line (the LF
// included when it fits), as fgets does with a buffer of max_chars + 1.
class TextReader {
 public:
  // Only a regular file is read (a FIFO would block, a device never end).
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
  // When a replacement would lose something of the target (see
  // choose_write_route), rewrite the target in place instead of refusing.
  bool rewrite_in_place = false;
};

// What a SafeWriter found out about its target and the replacement it made.
struct ReplaceFacts {
  bool target_exists = false;
  unsigned links = 1;             // hard links to the target
  bool replacement_made = false;  // a new file could be made in the directory
  bool identity_kept = true;      // it took the target's owner, group and mode
  bool attributes_kept = true;    // and its extended attributes
  bool rewrite_in_place = false;  // SafeWriterOptions::rewrite_in_place
};
enum class WriteRoute {
  replace,   // the new file is renamed over the target
  in_place,  // the target is truncated and written
  refuse,    // neither can be done without losing something
};
// Pure: the replacement is used unless it would lose something of the
// target, its owner, group, mode bits or attributes, or split its hard links,
// or cannot be made at all (a directory we cannot write).  Then the target is
// rewritten in place, when allowed; else the write is refused.
WriteRoute choose_write_route(const ReplaceFacts& facts);

// Replaces a file safely: the new contents go to a new file in the target's
// directory, which commit() puts in place by a rename once it is complete
// (and, when durable, synced).  Where the file system allows, the new file
// has no name until then (O_TMPFILE), so that a process killed on the way
// leaves nothing behind; elsewhere it has a hidden name, which a fatal signal
// removes.  The replacement takes the target's owner and group (as far as the
// kernel lets us), then its mode bits, so that set-id bits survive, then its
// extended attributes, and with keep_times its access and modification times.
// A FIFO is written directly, when it has a reader; a device too.  If commit()
// is never called, or fails, the target is untouched.
class SafeWriter {
 public:
  SafeWriter() = default;
  ~SafeWriter();
  SafeWriter(const SafeWriter&) = delete;
  SafeWriter& operator=(const SafeWriter&) = delete;

  // target_host_path: symlinks are resolved (under may_follow_link) and the
  // real file is replaced.  Fails, writing nothing, when an existing regular
  // target has no write permission bit for us (root counts as its owner, so a
  // file without the owner's write bit is read-only even to root, like the
  // DOS attribute), when its directory cannot take the new file or the
  // replacement would lose something (unless rewrite_in_place), or when a
  // FIFO has no reader.  would_lose() then tells the last two apart.
  bool open(const std::string& target_host_path, SafeWriterOptions options);
  bool open(const std::string& target_host_path, bool keep_times = false) {
    return open(target_host_path, SafeWriterOptions{keep_times, true, false});
  }
  bool write(const void* buffer, std::size_t size);
  bool write(std::string_view text) {
    return write(text.data(), text.size());
  }
  bool commit();
  void abort();

  bool is_open() const {
    return open_;
  }
  // After a failed open(): the target could only have been rewritten in place.
  bool would_lose() const {
    return would_lose_;
  }
  // The path that open() resolved the target to.
  const std::string& target() const {
    return target_;
  }
  // The first failure, "path: reason"; later writes do nothing.
  const std::string& error() const {
    return error_;
  }
  bool failed() const {
    return !error_.empty();
  }

 private:
  bool open_direct(const std::string& base, bool fifo);
  bool make_replacement(const std::string& base, ReplaceFacts& facts);
  bool open_in_place(const std::string& base);
  bool commit_in_place();
  bool set_original_times();
  bool restore_privileges();
  bool link_into_place();
  void close_directory();
  void discard_replacement();

  bool open_ = false;
  bool would_lose_ = false;
  WriteRoute route_ = WriteRoute::replace;
  bool direct_ = false;
  bool unnamed_ = false;  // O_TMPFILE: linked in at commit()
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
  int dir_fd_ = -1;
  int fd_ = -1;
  int temp_slot_ = -1;
  std::uint64_t written_ = 0;
  std::string in_place_text_;  // written to the target only at commit()
  std::string target_;
  std::string base_;
  std::string temp_;  // the hidden name, while it exists
  std::string error_;
};

// An exclusive lock on an existing file, for a read, modify and write that
// replaces it.  The lock is taken on the file that the path names once it is
// granted: a writer that renamed a new file over the path meanwhile has
// replaced the file we waited for, so the new one is locked instead.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Waits for the lock.  False with error ("path: reason") when the file
  // cannot be opened or locked.
  bool lock(const std::string& host_path);
  void unlock();
  const std::string& error() const {
    return error_;
  }

 private:
  // What holds the lock: a descriptor (POSIX) or a handle (Windows).
  std::intptr_t held_ = -1;
  std::string error_;
};

}  // namespace zam::platform
