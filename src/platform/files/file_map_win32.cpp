/*
 * Stands in for file mapping with calls that do nothing: map() and visit_bytes() always return
 * false, so a caller needs another way to read.
 */
#include "platform/files/file_map.h"

namespace zam::platform {

FileMap::~FileMap() = default;

bool FileMap::map(const File&, std::uint64_t) {
  return false;
}

void FileMap::unmap() {}

void FileMap::release(std::uint64_t, std::uint64_t) const {}

bool FileMap::visit_bytes(std::uint64_t,
                          std::uint64_t,
                          void (*)(void*, const std::uint8_t*),
                          void*) const {
  return false;
}

}  // namespace zam::platform
