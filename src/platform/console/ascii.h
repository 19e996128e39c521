// ASCII-only letter case.  DOS keywords, signatures and paths fold just the
// letters a to z; CP437 letters above 0x7F are left alone.
#pragma once

#include <string>
#include <string_view>

namespace zam::platform {

constexpr char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = ascii_upper(c);
  }
  return out;
}

// Whether text begins with word, ASCII letters compared without regard to
// case and every other byte exactly.  A text shorter than the word never
// matches.
constexpr bool starts_with_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) {
    return false;
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (ascii_upper(text[i]) != ascii_upper(word[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace zam::platform
