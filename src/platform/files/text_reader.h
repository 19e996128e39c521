// Reading a text file as DOS text mode does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/files/file.h"

namespace zam::platform {

// DOS text-mode line reader ("rt"): CR bytes dropped, a 0x1A byte ends the
// file, and each call gives at most max_chars characters of a line (the LF
// included when it fits), as fgets does with a buffer of max_chars + 1.
class TextReader {
 public:
  // Only a regular file is read (a FIFO would block, a device never end).
  bool open(const std::string& host_path);
  // The next chunk, or nullopt at the end of the file.
  std::optional<std::string> next_chunk(std::size_t max_chars);
  const std::string& error() const {
    return file_.error();
  }

 private:
  bool fill();
  File file_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
};

}  // namespace zam::platform
