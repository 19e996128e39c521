#include <sys/mman.h>
#include <unistd.h>

#include "platform/files/file_map.h"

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
  data_ = static_cast<std::uint8_t*>(data);
  size_ = bytes;
  return true;
}

void FileMap::unmap() {
  if (data_ != nullptr) {
    munmap(data_, static_cast<std::size_t>(size_));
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

}  // namespace zam::platform
