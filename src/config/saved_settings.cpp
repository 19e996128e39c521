/*
 * Splits the text of a saved settings file into numbered name=value assignments. A byte-order mark
 * is taken off first, and little-endian UTF-16 becomes UTF-8, so that one line loop serves both
 * encodings. The loop keeps the order of the lines and checks only their form, not whether a name
 * is known or a value fits. The first bad line ends the reading with an error and no assignments.
 */
#include "config/saved_settings.h"

#include <optional>

namespace zam::config {
namespace {

// Makes no test for surrogates; utf8_from_utf16le has paired or refused them before it calls.
void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// UTF-16LE (after its byte-order mark) as UTF-8, or nullopt when it is not
// UTF-16: an odd length or a surrogate out of its pair.
std::optional<std::string> utf8_from_utf16le(std::string_view bytes) {
  if (bytes.size() % 2 != 0) {
    return std::nullopt;
  }
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    auto unit_at = [&bytes](std::size_t i) {
      return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    char32_t unit = unit_at(at);
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // Without this test a high surrogate in the last unit would make unit_at read past the end.
      if (at + 4 > bytes.size()) {
        return std::nullopt;
      }
      const char32_t low = unit_at(at + 2);
      if (low < 0xDC00 || low > 0xDFFF) {
        return std::nullopt;
      }
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      at += 2;
    }
    append_utf8(out, unit);
  }
  return out;
}

}  // namespace

SavedSettings read_saved_settings(std::string_view text) {
  SavedSettings saved;
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  constexpr std::string_view utf16le_byte_order_mark = "\xFF\xFE";
  std::optional<std::string> from_utf16;
  if (text.starts_with(byte_order_mark)) {
    text.remove_prefix(byte_order_mark.size());
  } else if (text.starts_with(utf16le_byte_order_mark)) {
    from_utf16 = utf8_from_utf16le(text.substr(utf16le_byte_order_mark.size()));
    if (!from_utf16) {
      saved.error = "not UTF-16 after its byte-order mark; not a saved settings file";
      return saved;
    }
    // text now points into from_utf16, which is why that string is declared outside the branch: it
    // must outlive the loop.
    text = *from_utf16;
  }
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    // Skipped lines have been counted already, so the numbers match the file. A line of spaces is
    // not empty and fails below.
    if (line.empty()) {
      continue;
    }
    const std::string where = "line " + std::to_string(number) + ": ";
    // Also stops UTF-16 text that has no byte-order mark, where ASCII characters carry a zero
    // byte.
    if (line.find('\0') != std::string_view::npos) {
      saved.error = where + "holds a NUL byte; not a saved settings file";
      saved.assignments.clear();
      return saved;
    }
    // Splits at the first equals sign, so a value may hold more of them or be empty.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      saved.error = where + "not name=value";
      saved.assignments.clear();
      return saved;
    }
    saved.assignments.push_back(
        {number, std::string(line.substr(0, equals)), std::string(line.substr(equals + 1))});
  }
  return saved;
}

}  // namespace zam::config
