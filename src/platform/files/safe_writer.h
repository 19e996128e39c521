// Replacing a file so that a reader sees the old one or the new one, whole.
//
// The routes.  open() takes a first look at the target and chooses one
// (choose_write_route in private/write_route.h, the same on every system);
// write() and commit() then follow it.  Each step below names the file that
// holds it: the order of the steps is safe_writer.cpp's, and each system's
// part of a step is in its *_posix or *_win32 file (private/writer_system.h
// lists the steps).
//
//   The first look, every route: the path resolved, a link followed only as
//   link_rule.cpp allows (path_resolution_*.cpp); the folder opened, hidden
//   copies of killed writers cleared (abandoned_copies_posix.cpp), other
//   users' files in a shared folder and the file's mode judged
//   (protected_files_posix.cpp, write_permission_posix.cpp), an existing
//   file locked for the writer (target_lock_posix.cpp, lock_wait_posix.cpp)
//   and looked at again (safe_writer_examine_posix.cpp,
//   safe_writer_examine_win32.cpp).
//
//   replace: the usual route, for a regular file or none yet.
//     open()   a new file beside the target, unnamed where the file system
//              allows (O_TMPFILE), else under a hidden name, locked from the
//              start (replacement_file_posix.cpp, hidden_name_posix.cpp,
//              abandoned_copies_posix.cpp lock_new_copy), given the target's
//              owner, group, mode and attributes (safe_writer_posix.cpp,
//              kept_metadata_posix.cpp); on Windows a temporary file
//              (safe_writer_win32.cpp).
//     write()  to the new file.
//     commit() set-id bits and times put back (kept_metadata_posix.cpp), the
//              file synced, then named: linked in and renamed over the target
//              with fatal signals held (safe_writer_posix.cpp put_in_place,
//              commit_posix.cpp); on Windows by ReplaceFileW
//              (replaced_file_win32.cpp), and a target that another program
//              holds open is tried again for a while and then rewritten in
//              place (safe_writer_win32.cpp put_in_place); the folder synced.
//
//   in place: for a file that a new one could not stand in for (another
//   owner or group, hard links, attributes, a folder we may not write),
//   when SafeWriterOptions::rewrite_in_place allows.
//     open()   the new file discarded, the target itself opened, once what a
//              rewrite drops (set-id bits, capabilities, times) is known to
//              be restorable (safe_writer_posix.cpp open_in_place,
//              kept_metadata_posix.cpp).
//     write()  held in memory: the target stays whole until commit().
//     commit() room for the whole text secured before the first old byte
//              (in_place_rewrite_posix.cpp reserve_for_write), the text
//              written over the old bytes with fatal signals held, the old
//              bytes put back if that fails (in_place_rewrite_posix.cpp
//              overwrite_file; on Windows safe_writer_win32.cpp), what the
//              rewrite dropped put back (kept_metadata_posix.cpp), the file
//              synced.
//
//   direct: a FIFO or a device, which takes bytes as they come.
//     open()   the FIFO opened without waiting for a reader
//              (safe_writer_posix.cpp open_direct).
//     write()  straight to it, giving up on a reader that takes nothing.
//     commit() closed.
//
//   refuse: neither a new file nor a rewrite would keep the target as it
//   was; open() fails and would_lose() says so.
//
// Apart from these, the settings at the end of a program file that no new
// file can stand in for (its folder is not ours to write, or a new file would
// not keep its owner, group or attributes) are changed where they lie, a few
// bytes through the descriptor they were read on: write_in_place.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zam::platform {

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
  // The caller holds a FileLock on the target already, for a read, modify
  // and write; else open() takes one itself and holds it until the commit,
  // so that two writers of one file never work on it at once.
  bool target_locked_by_caller = false;
};

// Each system's part of a SafeWriter (private/writer_system.h).
class WriterSystem;
// Which way the text goes in (private/write_route.h).
enum class WriteRoute;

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
  SafeWriter();
  ~SafeWriter();
  SafeWriter(const SafeWriter&) = delete;
  SafeWriter& operator=(const SafeWriter&) = delete;

  // target_host_path: symlinks are resolved (under may_follow_link) and the
  // real file is replaced.  Fails, writing nothing, when an existing regular
  // target has no write permission bit for us (root counts as its owner, so a
  // file without the owner's write bit is read-only even to root, like the
  // DOS attribute), when its directory cannot take the new file or the
  // replacement would lose something (unless rewrite_in_place), when a
  // FIFO has no reader, when another writer has held the target for
  // target_lock_wait_ms, or when the target is another user's FIFO or file
  // in a sticky world-writable folder (may_write_in_folder).  would_lose()
  // tells a replacement that would lose something apart.  A write to a FIFO
  // whose reader takes no bytes for 10 s fails.
  bool open(const std::string& target_host_path, SafeWriterOptions options);
  bool open(const std::string& target_host_path, bool keep_times = false) {
    return open(target_host_path, SafeWriterOptions{.keep_times = keep_times});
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
  // After a successful commit() that had to take another way than the usual
  // one (on Windows: the target was held open by another program, so it was
  // rewritten in place), "path: what happened"; else empty.
  const std::string& notice() const {
    return notice_;
  }
  // The first failure, "path: reason"; later writes do nothing.
  const std::string& error() const {
    return error_;
  }
  bool failed() const {
    return !error_.empty();
  }

 private:
  bool commit_replacement();
  bool commit_in_place();

  bool open_ = false;
  bool durable_ = true;
  bool would_lose_ = false;
  WriteRoute route_{};
  std::uint64_t written_ = 0;
  std::string in_place_text_;  // written to the target only at commit()
  std::string target_;
  std::string error_;
  std::string notice_;
  std::unique_ptr<WriterSystem> system_;
};

}  // namespace zam::platform
