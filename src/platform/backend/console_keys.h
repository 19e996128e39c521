// Key events of the Windows console (what ReadConsoleInputW reports) to BIOS
// key codes.  Pure, so that it is tested on every host: each event is turned
// into the bytes a terminal sends for the same key and read back through the
// terminal's KeyParser, so that both backends give the same code for a key.
#pragma once

#include <cstdint>
#include <optional>

namespace zam::platform {

// One KEY_EVENT_RECORD, its fields copied out.
struct ConsoleKeyEvent {
  bool key_down = true;
  std::uint16_t virtual_key = 0;  // VK_* code
  char16_t unicode_char = 0;      // the character the layout makes, 0 for none
  std::uint32_t control_state = 0;
};

// Virtual-key codes and control-key state bits, as Win32 defines them.
namespace console_vk {
inline constexpr std::uint16_t back = 0x08;
inline constexpr std::uint16_t tab = 0x09;
inline constexpr std::uint16_t clear = 0x0C;  // keypad 5 with NumLock off
inline constexpr std::uint16_t enter = 0x0D;
inline constexpr std::uint16_t shift = 0x10;
inline constexpr std::uint16_t control = 0x11;
inline constexpr std::uint16_t menu = 0x12;  // Alt
inline constexpr std::uint16_t pause = 0x13;
inline constexpr std::uint16_t capital = 0x14;
inline constexpr std::uint16_t escape = 0x1B;
inline constexpr std::uint16_t prior = 0x21;
inline constexpr std::uint16_t next = 0x22;
inline constexpr std::uint16_t end = 0x23;
inline constexpr std::uint16_t home = 0x24;
inline constexpr std::uint16_t left = 0x25;
inline constexpr std::uint16_t up = 0x26;
inline constexpr std::uint16_t right = 0x27;
inline constexpr std::uint16_t down = 0x28;
inline constexpr std::uint16_t insert = 0x2D;
inline constexpr std::uint16_t del = 0x2E;
inline constexpr std::uint16_t lwin = 0x5B;
inline constexpr std::uint16_t apps = 0x5D;
inline constexpr std::uint16_t numpad0 = 0x60;  // to numpad9 = 0x69
inline constexpr std::uint16_t multiply = 0x6A;
inline constexpr std::uint16_t add = 0x6B;
inline constexpr std::uint16_t separator = 0x6C;
inline constexpr std::uint16_t subtract = 0x6D;
inline constexpr std::uint16_t decimal = 0x6E;
inline constexpr std::uint16_t divide = 0x6F;
inline constexpr std::uint16_t f1 = 0x70;  // to f12 = 0x7B
inline constexpr std::uint16_t numlock = 0x90;
inline constexpr std::uint16_t scroll = 0x91;
}  // namespace console_vk

namespace console_state {
inline constexpr std::uint32_t right_alt = 0x0001;
inline constexpr std::uint32_t left_alt = 0x0002;
inline constexpr std::uint32_t right_ctrl = 0x0004;
inline constexpr std::uint32_t left_ctrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
inline constexpr std::uint32_t numlock_on = 0x0020;
inline constexpr std::uint32_t enhanced_key = 0x0100;
}  // namespace console_state

// The BIOS key code of a key press, or nullopt for an event that is no key
// of its own: a release, a modifier or lock key alone, a key that gives no
// character and has no code (the Windows keys), an unpaired surrogate.
// Right Alt together with Ctrl is AltGr: its character counts, not the Alt.
std::optional<std::uint16_t> bios_key_from_console(const ConsoleKeyEvent& event);

}  // namespace zam::platform
