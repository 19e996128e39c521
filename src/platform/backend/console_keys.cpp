/*
 * Turns one key event into the byte sequence an xterm sends for that key, then parses those bytes
 * into a single code. Events that carry no key are dropped first, and the modifier bits are folded
 * into one number for special_key_bytes, which goes by the virtual key. A key it does not know
 * falls back to its character or, when Ctrl or Alt left it without one, to a byte derived from the
 * virtual key. Nothing is kept between calls, so each event stands alone.
 */
#include "platform/backend/console_keys.h"

#include <string>
#include <vector>

#include "platform/backend/key_parser.h"

namespace zam::platform {

namespace {

bool is_printable_ascii(char16_t c) {
  return c >= 0x20 && c <= 0x7E;
}

// One UTF-16 unit needs at most three bytes; the caller has already turned surrogates away. U+00E9
// takes the middle branch and becomes C3 A9.
void append_utf8(std::string& out, char16_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl).
std::string csi_letter(char letter, int modifier) {
  // An unmodified key carries no parameters: Up is ESC [ A, while Ctrl+Up, modifier 5, is ESC [ 1
  // ; 5 A.
  if (modifier == 1) {
    return std::string("\x1B[") + letter;
  }
  return "\x1B[1;" + std::to_string(modifier) + letter;
}

// Here the number names the key and the modifier follows it: Delete is ESC [ 3 ~, Ctrl+Delete ESC
// [ 3 ; 5 ~.
std::string csi_tilde(int number, int modifier) {
  std::string bytes = "\x1B[" + std::to_string(number);
  if (modifier != 1) {
    bytes += ";" + std::to_string(modifier);
  }
  return bytes + "~";
}

// What an xterm sends for a key with no character of its own; empty for a
// key that is not one of them.
std::string special_key_bytes(std::uint16_t vk, int modifier, bool enhanced) {
  namespace vk_code = console_vk;
  // Taking off the 1 leaves the bit sum: modifier 4 gives 3, both shift and alt.
  const bool shift = ((modifier - 1) & 1) != 0;
  const bool alt = ((modifier - 1) & 2) != 0;
  if (vk >= vk_code::f1 && vk < vk_code::f1 + 4) {
    const char letter = static_cast<char>('P' + (vk - vk_code::f1));
    return modifier == 1 ? std::string("\x1BO") + letter : csi_letter(letter, modifier);
  }
  if (vk >= vk_code::f1 + 4 && vk < vk_code::f1 + 12) {
    // The numbers skip 16 and 22, so they cannot be computed from the key: F11 is index 6 and
    // gives 23.
    static constexpr int tilde_numbers[8] = {15, 17, 18, 19, 20, 21, 23, 24};
    return csi_tilde(tilde_numbers[vk - vk_code::f1 - 4], modifier);
  }
  if (vk >= vk_code::numpad0 && vk <= vk_code::numpad0 + 9) {
    // The keypad digits and operators ignore the modifier; digit 5 is ESC O u whatever is held.
    return std::string("\x1BO") + static_cast<char>('p' + (vk - vk_code::numpad0));
  }
  switch (vk) {
    case vk_code::up:
      return csi_letter('A', modifier);
    case vk_code::down:
      return csi_letter('B', modifier);
    case vk_code::right:
      return csi_letter('C', modifier);
    case vk_code::left:
      return csi_letter('D', modifier);
    case vk_code::home:
      return csi_letter('H', modifier);
    case vk_code::end:
      return csi_letter('F', modifier);
    case vk_code::clear:
      return csi_letter('E', modifier);
    case vk_code::insert:
      return csi_tilde(2, modifier);
    case vk_code::del:
      return csi_tilde(3, modifier);
    case vk_code::prior:
      return csi_tilde(5, modifier);
    case vk_code::next:
      return csi_tilde(6, modifier);
    case vk_code::multiply:
      return "\x1BOj";
    case vk_code::add:
      return "\x1BOk";
    case vk_code::separator:
      return "\x1BOl";
    case vk_code::subtract:
      return "\x1BOm";
    case vk_code::decimal:
      return "\x1BOn";
    case vk_code::divide:
      return "\x1BOo";
    case vk_code::enter:
      if (enhanced) {
        return "\x1BOM";  // the keypad's Enter
      }
      return alt ? "\x1B\r" : "\r";
    case vk_code::back:
      return alt ? "\x1B\x7F" : "\x7F";
    case vk_code::tab:
      if (shift) {
        return "\x1B[Z";
      }
      return alt ? "\x1B\t" : "\t";
    case vk_code::escape:
      return "\x1B";
    default:
      return {};
  }
}

// Held modifiers count only through control_state, so their own key presses are dropped before any
// bytes are built.
bool is_no_key(std::uint16_t vk) {
  namespace vk_code = console_vk;
  switch (vk) {
    case vk_code::shift:
    case vk_code::control:
    case vk_code::menu:
    case vk_code::pause:
    case vk_code::capital:
    case vk_code::numlock:
    case vk_code::scroll:
    case vk_code::lwin:
    case vk_code::lwin + 1:  // the right Windows key
    case vk_code::apps:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::uint16_t> bios_key_from_console(const ConsoleKeyEvent& event) {
  if (!event.key_down || is_no_key(event.virtual_key)) {
    return std::nullopt;
  }
  const std::uint32_t state = event.control_state;
  const bool shift = (state & console_state::shift) != 0;
  bool ctrl = (state & (console_state::left_ctrl | console_state::right_ctrl)) != 0;
  bool alt = (state & (console_state::left_alt | console_state::right_alt)) != 0;
  const char16_t ch = event.unicode_char;
  if (ch >= 0xD800 && ch <= 0xDFFF) {
    return std::nullopt;  // no CP437 glyph lies outside the basic plane
  }
  const bool alt_gr =
      (state & console_state::right_alt) != 0 && (state & console_state::left_ctrl) != 0 && ch != 0;
  // With both flags cleared an AltGr character gets no ESC prefix and modifier stays 1, or 2 with
  // Shift. Without a character the keys still count as Ctrl+Alt.
  if (alt_gr) {
    ctrl = false;
    alt = false;
  }
  const int modifier = 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0);

  // Tried before the character, so Enter, Tab and Backspace are settled by virtual key even though
  // they also carry a control character.
  std::string bytes =
      special_key_bytes(event.virtual_key, modifier, (state & console_state::enhanced_key) != 0);
  if (bytes.empty()) {
    const std::uint16_t vk = event.virtual_key;
    const bool letter = vk >= 'A' && vk <= 'Z';
    const bool digit = vk >= '0' && vk <= '9';
    // Alt may leave a letter or digit without a character; it is then rebuilt from the virtual
    // key, letters in lower case, so Alt+A gives ESC a.
    if (alt && (is_printable_ascii(ch) || (ch == 0 && (letter || digit)))) {
      bytes = "\x1B";
      bytes += ch != 0 ? static_cast<char>(ch) : static_cast<char>(letter ? vk - 'A' + 'a' : vk);
    } else if (ch != 0) {
      append_utf8(bytes, ch);
    } else if (ctrl && letter) {
      // Ctrl+A to Ctrl+Z are the control codes 1 to 26.
      bytes += static_cast<char>(vk - 'A' + 1);
    } else if (ctrl && vk == '2') {
      bytes += '\0';
    } else {
      return std::nullopt;
    }
  }

  KeyParser parser(KeyParser::EscapeMode::alt_prefix);
  std::vector<std::uint16_t> codes;
  parser.feed(bytes, codes);
  // Escape sends a lone ESC, which also begins the longer sequences; no more bytes follow, so the
  // parser must settle it now.
  parser.resolve_pending(codes);
  // A press that does not parse to exactly one code is still reported, as unknown, not dropped.
  if (codes.size() != 1) {
    return unknown_key_code;
  }
  return codes.front();
}

}  // namespace zam::platform
