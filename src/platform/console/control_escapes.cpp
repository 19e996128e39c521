/*
 * Scans the text once from left to right, with three outcomes at each position: a printable ASCII
 * byte is copied, a valid UTF-8 sequence that encodes no control is copied whole, and otherwise
 * one byte is written as an escape. The sequence check reports a length, with 0 meaning that the
 * byte must be escaped.
 */
#include "platform/console/control_escapes.h"

#include <cstdint>

namespace zam::platform {
namespace {

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at text[at] that encodes no
// control, or 0.  Overlong forms and surrogates count as invalid, since a
// terminal may decode them to anything.
std::size_t printable_utf8_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // The caller keeps at below text.size(), so the subtraction cannot wrap, and a sequence cut off
  // by the end is refused before its missing bytes are read.
  if (text.size() - at < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[at + i]);
    if (!is_continuation(c)) {
      return 0;
    }
    code = (code << 6) | (c & 0x3F);
  }
  // Indexed by length: E0 80 AF decodes to 0x2F, below the 0x800 for three bytes, and is refused
  // as overlong.
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid = code >= least[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  // C2 9B decodes to 0x9B, so 0 is returned and the caller escapes both bytes in turn, as
  // \xc2\x9b.
  const bool c1_control = code <= 0x9F;
  return valid && !c1_control ? length : 0;
}

}  // namespace

std::string escape_controls(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++at;
      continue;
    }
    if (c >= 0x80) {
      if (const std::size_t length = printable_utf8_length(text, at); length > 0) {
        out.append(text.substr(at, length));
        at += length;
        continue;
      }
    }
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 0x0F];
        break;
    }
    ++at;
  }
  return out;
}

}  // namespace zam::platform
