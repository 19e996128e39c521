// A SafeWriter's part on POSIX: a descriptor of the target's directory, and
// O_TMPFILE with linkat, or a hidden name, and a rename.  Its first look at
// the target is in safe_writer_examine_posix.cpp, and the steps of each route
// are in safe_writer_posix.cpp.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/private/in_place_rewrite_posix.h"
#include "platform/files/private/kept_metadata_posix.h"
#include "platform/files/private/replacement_file_posix.h"
#include "platform/files/private/writer_system.h"

namespace zam::platform {

class PosixWriter final : public WriterSystem {
 public:
  explicit PosixWriter(const SafeWriterOptions& options) : options_(options) {}
  ~PosixWriter() override {
    abort();
  }
  PosixWriter(const PosixWriter&) = delete;
  PosixWriter& operator=(const PosixWriter&) = delete;

  bool examine(const std::string& target, ReplaceFacts& facts, std::string& error) override;
  bool make_replacement(ReplaceFacts& facts, std::string& error) override;
  void discard_replacement() override;
  bool write(const void* buffer, std::size_t size, std::string& error) override;
  bool finish_replacement(std::uint64_t written, std::string& error) override;
  bool put_in_place(std::string& error) override;
  bool open_in_place(std::string& error) override;
  bool reserve(std::string_view text, std::string& error) override;
  bool overwrite(std::string_view text, std::string& error) override;
  bool finish_rewrite(std::string& error) override;
  bool open_direct(std::string& error) override;
  bool sync_file(std::string& error) override;
  void sync_directory() override;
  bool close(std::string& error) override;
  void abort() override;

 private:
  // After a rewrite that failed part-way: the old bytes back, as they were.
  void undo_rewrite();
  void close_directory();

  SafeWriterOptions options_;
  std::string target_;
  std::string directory_;  // the target's, as examine found it
  std::string base_;
  bool fifo_ = false;
  // What the existing target had, to be given to its replacement.
  bool have_original_ = false;
  struct stat original_ {};
  Privileges privileges_;  // on the in-place route, read before the rewrite
  OldBytes old_bytes_;     // on the in-place route, what the rewrite overwrote
  int dir_fd_ = -1;
  int fd_ = -1;
  // Its descriptor is fd_ while it is written.
  ReplacementFile replacement_;
  // Holds the lock on the existing target until the commit is done.
  int target_lock_fd_ = -1;
};

}  // namespace zam::platform
