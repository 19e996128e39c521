#include "platform/files/text_reader.h"

namespace zam::platform {
namespace {

// DOS text-mode reads come in blocks of this size.
constexpr std::size_t text_block_bytes = 64 * 1024;

}  // namespace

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
