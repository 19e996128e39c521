// BIOS key codes the editor answers to: scan code in the high byte, character
// in the low byte.  Whole codes are compared, so the same character arriving
// on another key (Ctrl+S, Alt+S, a keypad arrow) does not count.
#pragma once

#include <cstdint>

namespace zam::editor {

inline constexpr std::uint16_t key_esc = 0x011B;
inline constexpr std::uint16_t key_enter = 0x1C0D;
inline constexpr std::uint16_t key_up = 0x4800;
inline constexpr std::uint16_t key_down = 0x5000;
inline constexpr std::uint16_t key_f1 = 0x3B00;  // F2 to F10 follow: 0x3C00 ... 0x4400
inline constexpr std::uint16_t key_f10 = 0x4400;
inline constexpr std::uint16_t key_alt_r = 0x1300;

}  // namespace zam::editor
