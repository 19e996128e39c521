// BIOS key codes by name: scan code in the high byte, character in the low
// byte.  Keys that type a character (letters, digits, Ctrl+letter, the keypad
// with NumLock on) carry both; function and cursor keys, and Alt with a key,
// carry character 0.  Whole codes are compared, so the same character arriving
// on another key (Ctrl+S, Alt+S, a keypad arrow) is another key.
#pragma once

#include <cstdint>

namespace zam::platform::key {

// US layout scan codes for the characters 0x20-0x7E.
// clang-format off
inline constexpr std::uint8_t us_scan_codes[0x5F] = {
  //  sp     !     "     #     $     %     &     '     (     )     *     +     ,     -     .     /
  0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
  //   0     1     2     3     4     5     6     7     8     9     :     ;     <     =     >     ?
  0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
  //   @     A     B     C     D     E     F     G     H     I     J     K     L     M     N     O
  0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
  //   P     Q     R     S     T     U     V     W     X     Y     Z     [     \     ]     ^     _
  0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
  //   `     a     b     c     d     e     f     g     h     i     j     k     l     m     n     o
  0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
  //   p     q     r     s     t     u     v     w     x     y     z     {     |     }     ~
  0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};
// clang-format on

constexpr std::uint16_t make(int scan, int character) {
  return static_cast<std::uint16_t>((scan << 8) | character);
}

// The US scan code of a printable character (0x20-0x7E).
constexpr int scan_of(char c) {
  return us_scan_codes[static_cast<unsigned char>(c) - 0x20];
}

// A printable character typed on the main keys: typed('s') is 0x1F73.
constexpr std::uint16_t typed(char c) {
  return make(scan_of(c), static_cast<unsigned char>(c));
}

// A character that came without a key of its own (typed as Alt and keypad
// digits, or a non-ASCII character from the terminal): scan code 0.
constexpr std::uint16_t character(unsigned char c) {
  return c;
}

// Ctrl with a letter: the letter's scan code with characters 1-26.
constexpr std::uint16_t ctrl(char letter) {
  return make(scan_of(letter), static_cast<unsigned char>(letter) & 0x1F);
}

// Alt with a printable key: the key's scan code and character 0; the digit
// row has its own Alt codes (Alt+1 0x7800 to Alt+= 0x8300).
constexpr std::uint16_t alt(char c) {
  if (c == ' ') {
    return 0x3920;
  }
  const int scan = scan_of(c);
  return make(scan >= 0x02 && scan <= 0x0D ? scan + 0x76 : scan, 0);
}

// Function keys F1-F12, plain and with Shift, Ctrl or Alt.
constexpr std::uint16_t f(int n) {
  return n <= 10 ? make(0x3B + n - 1, 0) : make(0x85 + n - 11, 0);
}
constexpr std::uint16_t shift_f(int n) {
  return n <= 10 ? make(0x54 + n - 1, 0) : make(0x87 + n - 11, 0);
}
constexpr std::uint16_t ctrl_f(int n) {
  return n <= 10 ? make(0x5E + n - 1, 0) : make(0x89 + n - 11, 0);
}
constexpr std::uint16_t alt_f(int n) {
  return n <= 10 ? make(0x68 + n - 1, 0) : make(0x8B + n - 11, 0);
}

inline constexpr std::uint16_t f1 = f(1);
inline constexpr std::uint16_t f2 = f(2);
inline constexpr std::uint16_t f3 = f(3);
inline constexpr std::uint16_t f4 = f(4);
inline constexpr std::uint16_t f5 = f(5);
inline constexpr std::uint16_t f6 = f(6);
inline constexpr std::uint16_t f7 = f(7);
inline constexpr std::uint16_t f8 = f(8);
inline constexpr std::uint16_t f9 = f(9);
inline constexpr std::uint16_t f10 = f(10);
inline constexpr std::uint16_t f11 = f(11);
inline constexpr std::uint16_t f12 = f(12);

// Keys that type a control character.
inline constexpr std::uint16_t esc = 0x011B;
inline constexpr std::uint16_t enter = 0x1C0D;
inline constexpr std::uint16_t backspace = 0x0E08;
inline constexpr std::uint16_t tab = 0x0F09;
inline constexpr std::uint16_t shift_tab = 0x0F00;
inline constexpr std::uint16_t ctrl_at = 0x0300;  // Ctrl+@, as Ctrl+2 on a PC
inline constexpr std::uint16_t ctrl_backslash = 0x2B1C;
inline constexpr std::uint16_t ctrl_right_bracket = 0x1B1D;
inline constexpr std::uint16_t ctrl_caret = 0x071E;
inline constexpr std::uint16_t ctrl_underscore = 0x0C1F;
inline constexpr std::uint16_t alt_enter = 0x1C00;
inline constexpr std::uint16_t alt_backspace = 0x0E00;
inline constexpr std::uint16_t alt_tab = 0xA500;

// Alt with a letter, for the letters the editor answers to.
inline constexpr std::uint16_t alt_r = alt('r');
inline constexpr std::uint16_t alt_s = alt('s');
inline constexpr std::uint16_t alt_y = alt('y');

// Cursor keys (also the keypad with NumLock off), plain and with Ctrl or Alt;
// Shift gives the plain code.
inline constexpr std::uint16_t up = 0x4800;
inline constexpr std::uint16_t down = 0x5000;
inline constexpr std::uint16_t right = 0x4D00;
inline constexpr std::uint16_t left = 0x4B00;
inline constexpr std::uint16_t home = 0x4700;
inline constexpr std::uint16_t end = 0x4F00;
inline constexpr std::uint16_t page_up = 0x4900;
inline constexpr std::uint16_t page_down = 0x5100;
inline constexpr std::uint16_t insert = 0x5200;
inline constexpr std::uint16_t del = 0x5300;
inline constexpr std::uint16_t centre = 0x4C00;  // keypad 5

inline constexpr std::uint16_t ctrl_up = 0x8D00;
inline constexpr std::uint16_t ctrl_down = 0x9100;
inline constexpr std::uint16_t ctrl_right = 0x7400;
inline constexpr std::uint16_t ctrl_left = 0x7300;
inline constexpr std::uint16_t ctrl_home = 0x7700;
inline constexpr std::uint16_t ctrl_end = 0x7500;
inline constexpr std::uint16_t ctrl_page_up = 0x8400;
inline constexpr std::uint16_t ctrl_page_down = 0x7600;
inline constexpr std::uint16_t ctrl_insert = 0x9200;
inline constexpr std::uint16_t ctrl_del = 0x9300;
inline constexpr std::uint16_t ctrl_centre = 0x8F00;

inline constexpr std::uint16_t alt_up = 0x9800;
inline constexpr std::uint16_t alt_down = 0xA000;
inline constexpr std::uint16_t alt_right = 0x9D00;
inline constexpr std::uint16_t alt_left = 0x9B00;
inline constexpr std::uint16_t alt_home = 0x9700;
inline constexpr std::uint16_t alt_end = 0x9F00;
inline constexpr std::uint16_t alt_page_up = 0x9900;
inline constexpr std::uint16_t alt_page_down = 0xA100;
inline constexpr std::uint16_t alt_insert = 0xA200;
inline constexpr std::uint16_t alt_del = 0xA300;

// The keypad with NumLock on: the keypad key's scan code with its character.
inline constexpr std::uint16_t keypad_0 = 0x5230;
inline constexpr std::uint16_t keypad_1 = 0x4F31;
inline constexpr std::uint16_t keypad_2 = 0x5032;
inline constexpr std::uint16_t keypad_3 = 0x5133;
inline constexpr std::uint16_t keypad_4 = 0x4B34;
inline constexpr std::uint16_t keypad_5 = 0x4C35;
inline constexpr std::uint16_t keypad_6 = 0x4D36;
inline constexpr std::uint16_t keypad_7 = 0x4737;
inline constexpr std::uint16_t keypad_8 = 0x4838;
inline constexpr std::uint16_t keypad_9 = 0x4939;
inline constexpr std::uint16_t keypad_star = 0x372A;
inline constexpr std::uint16_t keypad_plus = 0x4E2B;
inline constexpr std::uint16_t keypad_minus = 0x4A2D;
inline constexpr std::uint16_t keypad_period = 0x532E;

// The code for a sequence nobody's key sends: character 0 (so DOS-style
// readers take it as an extended key) with a scan code that no PC key has.
inline constexpr std::uint16_t unknown = 0xFF00;

}  // namespace zam::platform::key
