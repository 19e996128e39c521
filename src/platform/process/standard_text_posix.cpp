/*
 * Hands the bytes unchanged to the stream; empty text succeeds.
 */
#include "platform/process/standard_text.h"

namespace zam::platform {

bool write_text(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace zam::platform
