/*
 * Checks how a console key event becomes a 16-bit key code, or no key at all. A single table pairs
 * events with the results expected of them, grouped into typing, editing keys, Alt combinations,
 * function keys, the keypad and events that must be swallowed. One test sends each row through
 * bios_key_from_console and compares the two optional codes as text, so a new mapping needs only a
 * new row. The rows share no state and their order does not matter.
 */
#include "platform/backend/console_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/backend/keys.h"

namespace zam::platform {
namespace {

namespace vk = console_vk;
namespace st = console_state;

// Modifier bits under short names for the table; they can be combined with |. Windows reports
// AltGr as right Alt together with left Ctrl, which is why the AltGr row sets st::right_alt | ctrl
// and still expects a typed '@' and not a Ctrl or Alt code.
constexpr std::uint32_t left_alt = st::left_alt;
constexpr std::uint32_t ctrl = st::left_ctrl;
constexpr std::uint32_t shift = st::shift;

struct Case {
  const char* name;
  // Filled by position in the table: whether the key went down, its virtual key code, its UTF-16
  // character (0 if there is none) and the state bits. A change to the order of the fields in
  // ConsoleKeyEvent would silently change the meaning of the rows.
  ConsoleKeyEvent event;
  // Empty means that the event must give no key, as for a release or Shift alone. That is not the
  // same as key::unknown, which is a code of its own, expected for a character that CP437 lacks.
  std::optional<std::uint16_t> expected;
};

// clang-format off
const Case cases[] = {
    // typing, with US scan codes as the terminal gives them
    {"a",               {true, 'A', u'a', 0},                 key::typed('a')},
    {"Shift+A",         {true, 'A', u'A', shift},             key::typed('A')},
    {"1",               {true, '1', u'1', 0},                 key::typed('1')},
    {"space",           {true, ' ', u' ', 0},                 key::typed(' ')},
    {"e acute",         {true, 0xDE, u'\u00E9', 0},           key::character(0x82)},
    {"not in CP437",    {true, 'Q', u'\u0153', 0},            key::unknown},
    {"Ctrl+C",          {true, 'C', u'\x03', ctrl},           key::ctrl('c')},
    {"Ctrl+C, no char", {true, 'C', 0, ctrl},                 key::ctrl('c')},
    {"AltGr+Q is @",    {true, 'Q', u'@', st::right_alt | ctrl}, key::typed('@')},
    // Enter, ESC, Backspace, Tab
    {"Enter",           {true, vk::enter, u'\r', 0},          key::enter},
    {"keypad Enter",    {true, vk::enter, u'\r', st::enhanced_key}, key::enter},
    {"Alt+Enter",       {true, vk::enter, u'\r', left_alt},   key::alt_enter},
    {"Shift+Enter",     {true, vk::enter, u'\r', shift},      key::enter},
    {"ESC",             {true, vk::escape, u'\x1B', 0},       key::esc},
    {"Backspace",       {true, vk::back, u'\b', 0},           key::backspace},
    {"Tab",             {true, vk::tab, u'\t', 0},            key::tab},
    {"Shift+Tab",       {true, vk::tab, u'\t', shift},        key::shift_tab},
    // Alt with a letter or digit, with or without the character
    {"Alt+R",           {true, 'R', u'r', left_alt},          key::alt_r},
    {"Alt+R, no char",  {true, 'R', 0, left_alt},             key::alt_r},
    {"right Alt+R",     {true, 'R', 0, st::right_alt},        key::alt_r},
    {"Alt+1",           {true, '1', u'1', left_alt},          key::alt('1')},
    // function keys, plain and with Shift, Ctrl and Alt
    {"F1",              {true, vk::f1, 0, 0},                 key::f1},
    {"F2",              {true, vk::f1 + 1, 0, 0},             key::f2},
    {"F5",              {true, vk::f1 + 4, 0, 0},             key::f5},
    {"F10",             {true, vk::f1 + 9, 0, 0},             key::f10},
    {"Shift+F1",        {true, vk::f1, 0, shift},             key::shift_f(1)},
    {"Shift+F10",       {true, vk::f1 + 9, 0, shift},         key::shift_f(10)},
    {"Ctrl+F2",         {true, vk::f1 + 1, 0, ctrl},          key::ctrl_f(2)},
    {"Alt+F10",         {true, vk::f1 + 9, 0, left_alt},      key::alt_f(10)},
    {"F11",             {true, vk::f1 + 10, 0, 0},            key::f11},
    {"Ctrl+F12",        {true, vk::f1 + 11, 0, ctrl},         key::ctrl_f(12)},
    // arrows and the editing block, plain and gray (enhanced)
    {"Up",              {true, vk::up, 0, 0},                 key::up},
    {"gray Down",       {true, vk::down, 0, st::enhanced_key}, key::down},
    {"Ctrl+Left",       {true, vk::left, 0, ctrl},            key::ctrl_left},
    {"Alt+Right",       {true, vk::right, 0, left_alt},       key::alt_right},
    {"Home",            {true, vk::home, 0, 0},               key::home},
    {"End",             {true, vk::end, 0, 0},                key::end},
    {"PgUp",            {true, vk::prior, 0, 0},              key::page_up},
    {"Ctrl+PgDn",       {true, vk::next, 0, ctrl},            key::ctrl_page_down},
    {"Insert",          {true, vk::insert, 0, 0},             key::insert},
    {"Delete",          {true, vk::del, 0, 0},                key::del},
    {"keypad 5, no NumLock", {true, vk::clear, 0, 0},         key::centre},
    // the keypad with NumLock on
    {"keypad 0",        {true, vk::numpad0, u'0', st::numlock_on}, key::keypad_0},
    {"keypad 8",        {true, vk::numpad0 + 8, u'8', st::numlock_on}, key::keypad_8},
    {"keypad *",        {true, vk::multiply, u'*', 0},        key::keypad_star},
    {"keypad +",        {true, vk::add, u'+', 0},             key::keypad_plus},
    {"keypad -",        {true, vk::subtract, u'-', 0},        key::keypad_minus},
    {"keypad /",        {true, vk::divide, u'/', st::enhanced_key}, key::make(0x35, '/')},
    // events that are no key
    {"release",         {false, 'A', u'a', 0},                std::nullopt},
    {"Shift alone",     {true, vk::shift, 0, shift},          std::nullopt},
    {"Alt alone",       {true, vk::menu, 0, left_alt},        std::nullopt},
    {"Ctrl alone",      {true, vk::control, 0, ctrl},         std::nullopt},
    {"Windows key",     {true, vk::lwin, 0, 0},               std::nullopt},
    {"surrogate",       {true, 0, u'\xD83D', 0},              std::nullopt},
    {"no char, no code", {true, 0xBA, 0, 0},                  std::nullopt},
};
// clang-format on

std::string shown(const std::optional<std::uint16_t>& code) {
  // An absent code gets a word that no hexadecimal text can equal, so it cannot be mistaken for a
  // code of 0.
  if (!code) {
    return "none";
  }
  // Room for "0x", four digits and the terminator, 7 bytes in all; a 16-bit value never needs
  // more. The value 13, for example, gives "0x000D".
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", *code);
  return text;
}

TEST(ConsoleKeys, EventsGiveTheTerminalsKeyCodes) {
  for (const Case& c : cases) {
    // Comparing text makes a failure show both codes in hexadecimal next to the row's name. EXPECT
    // lets the remaining rows run after a mismatch.
    EXPECT_EQ(shown(bios_key_from_console(c.event)), shown(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace zam::platform
