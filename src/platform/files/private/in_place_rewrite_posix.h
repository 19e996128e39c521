// Rewriting a file's own bytes, for a file that a replacement would lose
// something of: the space first, then the old bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zam::platform {

// Secures room for bytes at offset in the regular file open for writing as
// fd, now old_size bytes long, before any of its bytes is touched.  A file
// that would grow past the file-size limit is refused (EFBIG).  The blocks
// are allocated ahead (fallocate).  Where the file system cannot allocate
// ahead, the part of bytes beyond old_size is written past the old end
// instead, and cut away again if it does not fit; the part within the old
// size is taken to fit in the blocks that the old bytes hold.  False, with
// error ("target: reason") and the old bytes as they were, when the room
// cannot be had: a full disk, a quota, the file-size limit.
bool reserve_for_write(int fd,
                       std::uint64_t old_size,
                       std::uint64_t offset,
                       std::string_view bytes,
                       const std::string& target,
                       std::string& error);

// What a write at offset overwrites of a file, read before the first old
// byte is touched, so that a write that fails half-way can be undone.
struct OldBytes {
  std::uint64_t offset = 0;
  std::uint64_t file_size = 0;  // cut back to this when put back
  std::string bytes;
  bool kept = false;  // false: they could not be read (a write-only file)
};

// Reads into old the bytes of the file open as fd, now old_size bytes long,
// that count bytes written at offset would overwrite.  False when they
// cannot be read.
bool keep_old_bytes(int fd,
                    std::uint64_t old_size,
                    std::uint64_t offset,
                    std::size_t count,
                    OldBytes& old);

// Writes old's bytes back where they were and cuts the file to its old size.
// False when they were not kept, or the writing back failed too.
bool put_old_bytes_back(int fd, const OldBytes& old);

// Writes all of bytes at offset; false with errno set.
bool write_all_at(int fd, std::string_view bytes, std::uint64_t offset);

// Writes text over the file's bytes from the start, and cuts the file to its
// length.  False with error.
bool overwrite_file(int fd, std::string_view text, const std::string& target, std::string& error);

}  // namespace zam::platform
