/*
 * Builds the answer key by key and echoes it by hand, so that string and screen change together.
 */
#include "editor/read_field.h"

#include "platform/backend/keyboard.h"
#include "platform/console/console.h"

namespace zam::editor {

namespace {

constexpr int char_enter = 13;
constexpr int char_backspace = 8;
constexpr int scan_left = 75;

}  // namespace

std::string read_field(int max_chars) {
  platform::Console& con = platform::console();
  std::string typed;
  for (;;) {
    const int ch = platform::read_char();
    if (ch == char_enter) {
      return typed;
    }
    bool erase = ch == char_backspace;
    if (ch == 0) {
      // The second read is needed even for an ignored key, or its code would arrive next as an
      // ordinary character.
      erase = platform::read_char() == scan_left;
      if (!erase) {
        continue;
      }
    }
    if (erase) {
      // With nothing typed, erasing would move the cursor out of the field.
      if (!typed.empty()) {
        typed.pop_back();
        con.put_text("\b \b");
      }
      continue;
    }
    if (static_cast<int>(typed.size()) < max_chars) {
      typed.push_back(static_cast<char>(ch));
      con.put_char(static_cast<std::uint8_t>(ch));
    }
  }
}

}  // namespace zam::editor
