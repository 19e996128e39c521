#include "platform/backend/console_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace zam::platform {
namespace {

namespace vk = console_vk;
namespace st = console_state;

constexpr std::uint32_t left_alt = st::left_alt;
constexpr std::uint32_t ctrl = st::left_ctrl;
constexpr std::uint32_t shift = st::shift;

struct Case {
  const char* name;
  ConsoleKeyEvent event;
  std::optional<std::uint16_t> expected;
};

// clang-format off
const Case cases[] = {
    // typing, with US scan codes as the terminal gives them
    {"a",               {true, 'A', u'a', 0},                 0x1E61},
    {"Shift+A",         {true, 'A', u'A', shift},             0x1E41},
    {"1",               {true, '1', u'1', 0},                 0x0231},
    {"space",           {true, ' ', u' ', 0},                 0x3920},
    {"e acute",         {true, 0xDE, u'\u00E9', 0},           0x0082},
    {"not in CP437",    {true, 'Q', u'\u0153', 0},            0xFF00},
    {"Ctrl+C",          {true, 'C', u'\x03', ctrl},           0x2E03},
    {"Ctrl+C, no char", {true, 'C', 0, ctrl},                 0x2E03},
    {"AltGr+Q is @",    {true, 'Q', u'@', st::right_alt | ctrl}, 0x0340},
    // Enter, ESC, Backspace, Tab
    {"Enter",           {true, vk::enter, u'\r', 0},          0x1C0D},
    {"keypad Enter",    {true, vk::enter, u'\r', st::enhanced_key}, 0x1C0D},
    {"Alt+Enter",       {true, vk::enter, u'\r', left_alt},   0x1C00},
    {"Shift+Enter",     {true, vk::enter, u'\r', shift},      0x1C0D},
    {"ESC",             {true, vk::escape, u'\x1B', 0},       0x011B},
    {"Backspace",       {true, vk::back, u'\b', 0},           0x0E08},
    {"Tab",             {true, vk::tab, u'\t', 0},            0x0F09},
    {"Shift+Tab",       {true, vk::tab, u'\t', shift},        0x0F00},
    // Alt with a letter or digit, with or without the character
    {"Alt+R",           {true, 'R', u'r', left_alt},          0x1300},
    {"Alt+R, no char",  {true, 'R', 0, left_alt},             0x1300},
    {"right Alt+R",     {true, 'R', 0, st::right_alt},        0x1300},
    {"Alt+1",           {true, '1', u'1', left_alt},          0x7800},
    // function keys, plain and with Shift, Ctrl and Alt
    {"F1",              {true, vk::f1, 0, 0},                 0x3B00},
    {"F2",              {true, vk::f1 + 1, 0, 0},             0x3C00},
    {"F5",              {true, vk::f1 + 4, 0, 0},             0x3F00},
    {"F10",             {true, vk::f1 + 9, 0, 0},             0x4400},
    {"Shift+F1",        {true, vk::f1, 0, shift},             0x5400},
    {"Shift+F10",       {true, vk::f1 + 9, 0, shift},         0x5D00},
    {"Ctrl+F2",         {true, vk::f1 + 1, 0, ctrl},          0x5F00},
    {"Alt+F10",         {true, vk::f1 + 9, 0, left_alt},      0x7100},
    {"F11",             {true, vk::f1 + 10, 0, 0},            0x8500},
    {"Ctrl+F12",        {true, vk::f1 + 11, 0, ctrl},         0x8A00},
    // arrows and the editing block, plain and gray (enhanced)
    {"Up",              {true, vk::up, 0, 0},                 0x4800},
    {"gray Down",       {true, vk::down, 0, st::enhanced_key}, 0x5000},
    {"Ctrl+Left",       {true, vk::left, 0, ctrl},            0x7300},
    {"Alt+Right",       {true, vk::right, 0, left_alt},       0x9D00},
    {"Home",            {true, vk::home, 0, 0},               0x4700},
    {"End",             {true, vk::end, 0, 0},                0x4F00},
    {"PgUp",            {true, vk::prior, 0, 0},              0x4900},
    {"Ctrl+PgDn",       {true, vk::next, 0, ctrl},            0x7600},
    {"Insert",          {true, vk::insert, 0, 0},             0x5200},
    {"Delete",          {true, vk::del, 0, 0},                0x5300},
    {"keypad 5, no NumLock", {true, vk::clear, 0, 0},         0x4C00},
    // the keypad with NumLock on
    {"keypad 0",        {true, vk::numpad0, u'0', st::numlock_on}, 0x5230},
    {"keypad 8",        {true, vk::numpad0 + 8, u'8', st::numlock_on}, 0x4838},
    {"keypad *",        {true, vk::multiply, u'*', 0},        0x372A},
    {"keypad +",        {true, vk::add, u'+', 0},             0x4E2B},
    {"keypad -",        {true, vk::subtract, u'-', 0},        0x4A2D},
    {"keypad /",        {true, vk::divide, u'/', st::enhanced_key}, 0x352F},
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
  if (!code) {
    return "none";
  }
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", *code);
  return text;
}

TEST(ConsoleKeys, EventsGiveTheTerminalsKeyCodes) {
  for (const Case& c : cases) {
    EXPECT_EQ(shown(bios_key_from_console(c.event)), shown(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace zam::platform
