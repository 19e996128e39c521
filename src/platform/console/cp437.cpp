/*
 * Converts between code page 437 and UTF-8 through one table of UTF-8 strings indexed by byte.
 * Going to UTF-8 reads an entry directly; going back decodes the entries of the upper half until
 * one matches the code point. Both text converters walk their input alike and share one validator,
 * which tells whether a multi-byte sequence starts at the current byte.
 */
#include "platform/console/cp437.h"

namespace zam::platform {

namespace {

// clang-format off
const char* const glyphs[256] = {
  // 0x00-0x1F: the graphical reading of the control bytes; 0x00 is a blank.
  " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
  "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
  // 0x20-0x7F: ASCII, and the house for 0x7F.
  " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
  "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
  "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
  "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
  "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
  "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
  // 0x80-0xFF
  "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
  "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
  "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
  "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
  "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
  "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
  "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
  "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};
// clang-format on

char32_t decode_utf8(const char* text) {
  // Checks nothing: the lead byte alone decides how many bytes are read. Callers therefore pass a
  // table entry or a position that utf8_sequence_at has accepted.
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (p[0] < 0x80) {
    return p[0];
  }
  if (p[0] < 0xE0) {
    return static_cast<char32_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
  }
  if (p[0] < 0xF0) {
    // For E2 94 82 this gives 0x2000 | 0x500 | 0x02 = 0x2502, the vertical line at 0xB3 in the
    // table.
    return static_cast<char32_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
  }
  return static_cast<char32_t>(((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) |
                               ((p[2] & 0x3F) << 6) | (p[3] & 0x3F));
}

}  // namespace

const char* cp437_glyph(std::uint8_t ch) {
  return glyphs[ch];
}

void append_cp437_glyph(std::string& out, std::uint8_t ch) {
  out += glyphs[ch];
}

namespace {

// The length of the valid UTF-8 sequence of two or more bytes at text[at],
// or 0 when none starts there.
std::size_t utf8_sequence_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  // C0 and C1 could only begin overlong forms, and F5 upwards would pass 0x10FFFF, so neither
  // counts as a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1Fu;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0Fu;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text counts as none, so the callers treat its bytes
  // singly.
  if (at + length > text.size()) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0u) != 0x80u) {
      return 0;
    }
    code_point = (code_point << 6) | (next & 0x3Fu);
  }
  // E0 82 A9 decodes to 0xA9, below 0x800, so it is overlong; ED A0 80 decodes to 0xD800, a
  // surrogate.
  if (code_point < smallest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string utf8_or_cp437_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    // ASCII is tested first, so a line feed stays a line feed and does not become its graphical
    // glyph.
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      ++at;
    } else if (const std::size_t length = utf8_sequence_at(bytes, at); length > 0) {
      // UTF-8 wins where bytes could be read both ways: C3 A9 stays one accented letter, although
      // each byte also has a CP437 glyph.
      out.append(bytes.substr(at, length));
      at += length;
    } else {
      // A lone 82 becomes the two bytes C3 A9, so the result can outgrow the space reserved above.
      append_cp437_glyph(out, byte);
      ++at;
    }
  }
  return out;
}

std::string cp437_screen_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    const std::size_t length = byte < 0x80 ? 0 : utf8_sequence_at(bytes, at);
    if (length == 0) {
      out.push_back(static_cast<char>(byte));
      ++at;
      continue;
    }
    // The view need not end in a NUL here, because the validator has already found all length
    // bytes inside it.
    const std::optional<std::uint8_t> glyph = cp437_from_unicode(decode_utf8(bytes.data() + at));
    // One character gives one byte: the three bytes E2 82 AC, the euro sign, become a single '?'.
    out.push_back(glyph ? static_cast<char>(*glyph) : '?');
    at += length;
  }
  return out;
}

std::optional<std::uint8_t> cp437_from_unicode(char32_t code_point) {
  if (code_point < 0x80) {
    return std::nullopt;
  }
  // Only the upper half is searched, so the graphical readings of 0x01-0x1F and 0x7F are not
  // found, and cp437_screen_text turns such characters into '?'.
  for (int ch = 0x80; ch <= 0xFF; ++ch) {
    if (decode_utf8(glyphs[ch]) == code_point) {
      return static_cast<std::uint8_t>(ch);
    }
  }
  return std::nullopt;
}

}  // namespace zam::platform
