// A read-only view of an open file's bytes, shared with the system's cache of
// the file, so that reading it copies nothing.
#pragma once

#include <cstdint>

#include "platform/files/file.h"

namespace zam::platform {

// Another process may cut the file shorter while it is mapped; visit says
// when that has happened to the bytes it was asked for.
class FileMap {
 public:
  FileMap() = default;
  ~FileMap();
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;

  // Maps the first bytes of file, which must stay open while it is mapped;
  // false, with nothing mapped, where that cannot be done (an empty file, a
  // system without the service, a failure).  Windows never maps: a mapped
  // file there cannot be cut shorter or extended in place, which would get in
  // GT's way.
  bool map(const File& file, std::uint64_t bytes);
  void unmap();

  std::uint64_t size() const {
    return size_;
  }

  // Calls read(bytes), where bytes are the count mapped bytes from offset,
  // and returns true when the file still holds all of them.  False when
  // they are not all mapped, or when the file has been cut shorter than
  // offset + count: what read saw may then hold the zeros that a page past
  // the new end reads as, and read may have been stopped part way, where it
  // first touched a page that is gone.  A stopped read is not unwound, so
  // wherever read touches the bytes it must hold no lock, be in no
  // allocation, and have no object alive whose destructor would matter.  Any
  // thread may visit, and several at once.
  template <class Read>
  bool visit(std::uint64_t offset, std::uint64_t count, Read& read) const {
    return visit_bytes(
        offset, count,
        [](void* context, const std::uint8_t* bytes) { (*static_cast<Read*>(context))(bytes); },
        &read);
  }

  // Lets go of the pages that hold [offset, offset + bytes): the bytes stay
  // cached and can be visited again, but no longer count towards the
  // process's memory, so that reading the whole file costs no more memory
  // than a part of it.  A page shared with a neighbouring stretch is let go
  // of too; visiting it again only maps it again.
  void release(std::uint64_t offset, std::uint64_t bytes) const;

 private:
  bool visit_bytes(std::uint64_t offset,
                   std::uint64_t count,
                   void (*read)(void* context, const std::uint8_t* bytes),
                   void* context) const;

  const File* file_ = nullptr;
  std::uint8_t* data_ = nullptr;
  std::uint64_t size_ = 0;
};

}  // namespace zam::platform
