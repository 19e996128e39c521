// The parts of File that are the same on every system.
#include "platform/files/file.h"

#include <cerrno>
#include <vector>

#include "platform/process/fd_io.h"

namespace zam::platform {
namespace {

// A whole file is read in blocks of this size.
constexpr std::size_t whole_file_block_bytes = 64 * 1024;

}  // namespace

File::~File() {
  close();
}

File::File(File&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), error_(std::move(other.error_)) {
  // The source gives up the descriptor, so that its destructor does not close what this File now
  // owns.
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  // Moving a File onto itself would otherwise close the very descriptor it is to keep.
  if (this != &other) {
    close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
    other.fd_ = -1;
  }
  return *this;
}

bool File::write(const void* buffer, std::size_t size) {
  if (fd_ < 0) {
    // No system call has run, so errno says nothing and the reason is given outright.
    error_ = system_error_text(path_, EBADF);
    return false;
  }
  if (!write_all(fd_, buffer, size)) {
    error_ = system_error_text(path_, errno);
    return false;
  }
  return true;
}

std::optional<std::string> read_whole_file(const std::string& host_path,
                                           std::string* error,
                                           bool keep_access_time) {
  File file;
  if (!file.open(host_path, OpenMode::read_only, keep_access_time)) {
    if (error != nullptr) {
      *error = file.error();
    }
    return std::nullopt;
  }
  std::string contents;
  std::vector<char> block(whole_file_block_bytes);
  for (;;) {
    long n = file.read(block.data(), block.size());
    if (n < 0) {
      if (error != nullptr) {
        *error = file.error();
      }
      return std::nullopt;
    }
    contents.append(block.data(), static_cast<std::size_t>(n));
    // File::read stops short only at the end of the file, so a block that is not full is the last.
    // A file of exactly 64 KiB takes a second read, which returns 0; an empty file gives an empty
    // string, not nullopt.
    if (static_cast<std::size_t>(n) < block.size()) {
      return contents;
    }
  }
}

}  // namespace zam::platform
