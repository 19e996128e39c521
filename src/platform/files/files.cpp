#include "platform/files/files.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/files/fd_io.h"

namespace zam::platform {
namespace {

// DOS text-mode reads come in blocks of this size.
constexpr std::size_t text_block_bytes = 64 * 1024;

}  // namespace

// The parts of File and SafeWriter that are the same on every system.

File::~File() {
  close();
}

File::File(File&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), error_(std::move(other.error_)) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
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
    error_ = system_error_text(path_, EBADF);
    return false;
  }
  if (!write_all(fd_, buffer, size)) {
    error_ = system_error_text(path_, errno);
    return false;
  }
  return true;
}

SafeWriter::~SafeWriter() {
  abort();
}

FileLock::~FileLock() {
  unlock();
}

bool SafeWriter::write(const void* buffer, std::size_t size) {
  if (!open_ || failed()) {
    if (!open_ && error_.empty()) {
      error_ = system_error_text(target_, EBADF);
    }
    return false;
  }
  if (route_ == WriteRoute::in_place) {
    // Held back until commit(), so that the target is whole for as long as
    // possible.
    in_place_text_.append(static_cast<const char*>(buffer), size);
    written_ += size;
    return true;
  }
  if (!write_all(fd_, buffer, size)) {
    error_ = system_error_text(target_, errno);
    return false;
  }
  written_ += size;
  return true;
}

std::string system_error_text(const std::string& path, int error_number) {
  return path + ": " + std::strerror(error_number);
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
  std::vector<char> block(text_block_bytes);
  for (;;) {
    long n = file.read(block.data(), block.size());
    if (n < 0) {
      if (error != nullptr) {
        *error = file.error();
      }
      return std::nullopt;
    }
    contents.append(block.data(), static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < block.size()) {
      return contents;
    }
  }
}

WriteRoute choose_write_route(const ReplaceFacts& facts) {
  if (!facts.target_exists) {
    return facts.replacement_made ? WriteRoute::replace : WriteRoute::refuse;
  }
  // A writer that may not rewrite in place (the program file, which cannot
  // be written while it runs) accepts that its hard links are split.
  const bool loses =
      !facts.identity_kept || !facts.attributes_kept || (facts.links > 1 && facts.rewrite_in_place);
  if (facts.replacement_made && !loses) {
    return WriteRoute::replace;
  }
  return facts.rewrite_in_place ? WriteRoute::in_place : WriteRoute::refuse;
}

// ---------------------------------------------------------------------------
// TextReader

bool TextReader::open(const std::string& host_path) {
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  if (!file_.open(host_path, OpenMode::read_only)) {
    return false;
  }
  if (!file_.is_regular()) {
    file_.close();
    file_.fail(host_path + ": not a regular file");
    return false;
  }
  return true;
}

// Refills the buffer with the next block, text-mode translated: CRs dropped,
// and everything from a 0x1A byte on thrown away for good.  False at the end
// of the text or on a read error.
bool TextReader::fill() {
  buffer_.clear();
  pos_ = 0;
  while (!eof_ && buffer_.empty()) {
    std::string raw(text_block_bytes, '\0');
    long n = file_.read(raw.data(), raw.size());
    if (n <= 0) {
      eof_ = true;
      break;
    }
    raw.resize(static_cast<std::size_t>(n));
    std::size_t end_mark = raw.find('\x1A');
    if (end_mark != std::string::npos) {
      raw.resize(end_mark);
      eof_ = true;
    } else if (static_cast<std::size_t>(n) < text_block_bytes) {
      eof_ = true;
    }
    for (char c : raw) {
      if (c != '\r') {
        buffer_.push_back(c);
      }
    }
  }
  return !buffer_.empty();
}

std::optional<std::string> TextReader::next_chunk(std::size_t max_chars) {
  if (!file_.is_open()) {
    return std::nullopt;
  }
  if (max_chars == 0) {
    max_chars = 1;
  }
  std::string chunk;
  while (chunk.size() < max_chars) {
    if (pos_ >= buffer_.size() && !fill()) {
      break;
    }
    std::size_t want = max_chars - chunk.size();
    std::size_t avail = buffer_.size() - pos_;
    std::size_t take = want < avail ? want : avail;
    std::size_t line_end = buffer_.find('\n', pos_);
    if (line_end != std::string::npos && line_end < pos_ + take) {
      chunk.append(buffer_, pos_, line_end + 1 - pos_);
      pos_ = line_end + 1;
      return chunk;
    }
    chunk.append(buffer_, pos_, take);
    pos_ += take;
  }
  if (chunk.empty()) {
    return std::nullopt;
  }
  return chunk;
}

}  // namespace zam::platform
