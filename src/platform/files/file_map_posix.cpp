#include <sys/mman.h>
#include <unistd.h>

#include "platform/files/file_map.h"
#include "platform/process/private/fault_guard.h"

namespace zam::platform {

FileMap::~FileMap() {
  unmap();
}

bool FileMap::map(const File& file, std::uint64_t bytes) {
  unmap();
  if (!file.is_open() || bytes == 0) {
    return false;
  }
  void* data =
      mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ, MAP_SHARED, file.descriptor(), 0);
  if (data == MAP_FAILED) {
    return false;
  }
  file_ = &file;
  data_ = static_cast<std::uint8_t*>(data);
  size_ = bytes;
  return true;
}

void FileMap::unmap() {
  if (data_ != nullptr) {
    munmap(data_, static_cast<std::size_t>(size_));
    file_ = nullptr;
    data_ = nullptr;
    size_ = 0;
  }
}

void FileMap::release(std::uint64_t offset, std::uint64_t bytes) const {
  if (data_ == nullptr || offset >= size_ || bytes == 0) {
    return;
  }
  const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  const std::uint64_t first = offset / page * page;
  const std::uint64_t end = offset + bytes < size_ ? offset + bytes : size_;
  const std::uint64_t last = (end + page - 1) / page * page;
  // For a shared mapping of a file this only unmaps: the pages stay in the
  // cache, and a later read maps them again with the same bytes.
  madvise(data_ + first, static_cast<std::size_t>(last - first), MADV_DONTNEED);
}

namespace {

struct Visit {
  void (*read)(void* context, const std::uint8_t* bytes);
  void* context;
  const std::uint8_t* bytes;
};

}  // namespace

bool FileMap::visit_bytes(std::uint64_t offset,
                          std::uint64_t count,
                          void (*read)(void* context, const std::uint8_t* bytes),
                          void* context) const {
  if (data_ == nullptr || offset > size_ || count > size_ - offset) {
    return false;
  }
  Visit visit{read, context, data_ + offset};
  const bool whole = read_catching_faults(
      data_, data_ + size_,
      [](void* v) {
        const Visit& what = *static_cast<const Visit*>(v);
        what.read(what.context, what.bytes);
      },
      &visit);
  // A read that did not fault may still have seen the zeros of a page past
  // a new end, as the file can be cut shorter while it runs.
  return whole && file_->size() >= static_cast<long>(offset + count);
}

}  // namespace zam::platform
