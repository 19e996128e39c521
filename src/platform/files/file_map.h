// A read-only view of an open file's bytes, shared with the system's cache of
// the file, so that reading it copies nothing.
#pragma once

#include <cstdint>

#include "platform/files/file.h"

namespace zam::platform {

// Another process may cut the file shorter while it is mapped: a page past
// the new end then faults when touched, so every read of the view goes
// through read_catching_faults (process.h).
class FileMap {
 public:
  FileMap() = default;
  ~FileMap();
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;

  // Maps the first bytes of file; false, with nothing mapped, where that
  // cannot be done (an empty file, a system without the service, a failure).
  // Windows never maps: a mapped file there cannot be cut shorter or
  // extended in place, which would get in GT's way.
  bool map(const File& file, std::uint64_t bytes);
  void unmap();

  const std::uint8_t* data() const {
    return data_;
  }
  std::uint64_t size() const {
    return size_;
  }
  // Lets go of the pages that hold [offset, offset + bytes): the bytes stay
  // readable and cached, but no longer count towards the process's memory,
  // so that reading the whole file costs no more memory than a part of it.
  // A page shared with a neighbouring stretch is let go of too; reading it
  // again only maps it again.
  void release(std::uint64_t offset, std::uint64_t bytes) const;

 private:
  std::uint8_t* data_ = nullptr;
  std::uint64_t size_ = 0;
};

}  // namespace zam::platform
