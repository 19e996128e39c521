#include "bulletin/renditions/utf8_rendition.h"

#include <cstdint>

#include "platform/console/cp437.h"

namespace zam::bulletin {

std::string utf8_rendition(std::string_view cp437_bytes) {
  std::string out;
  // Most of a bulletin is ASCII; a box character takes three bytes.
  out.reserve(cp437_bytes.size() + cp437_bytes.size() / 2);
  for (const char ch : cp437_bytes) {
    const auto byte = static_cast<std::uint8_t>(ch);
    if (byte < 0x80) {
      out += ch;
    } else {
      platform::append_cp437_glyph(out, byte);
    }
  }
  return out;
}

}  // namespace zam::bulletin
