/*
 * Checks how the colour depth and the delay after ESC are worked out from environment values. Both
 * functions take the values as arguments, nullptr meaning unset, so the tables cover each case
 * without changing the process environment or opening a terminal.
 */
#include "platform/backend/terminal_backend.h"

#include <gtest/gtest.h>

namespace zam::platform {
namespace {

TEST(ColourDepth, FromTheEnvironment) {
  struct Case {
    const char* term;
    const char* colorterm;
    const char* no_color;
    ColourDepth expected;
  };
  // TERM alone does not settle it: linux gives eight colours, but sixteen once COLORTERM is
  // truecolor. A suffix can matter as well, as putty gives eight and putty-256color sixteen. A
  // name that fits no other group, such as stterm-ish, gets eight.
  const Case cases[] = {
      // NO_COLOR wins when it has a value
      {"xterm-256color", "truecolor", "1", ColourDepth::mono},
      {"xterm-256color", nullptr, "", ColourDepth::sixteen},
      // terminals of fewer than eight colours
      {nullptr, nullptr, nullptr, ColourDepth::mono},
      {"", nullptr, nullptr, ColourDepth::mono},
      {"dumb", nullptr, nullptr, ColourDepth::mono},
      {"vt100", nullptr, nullptr, ColourDepth::mono},
      {"vt220-am", nullptr, nullptr, ColourDepth::mono},
      // sixteen colours
      {"xterm", nullptr, nullptr, ColourDepth::sixteen},
      {"xterm-256color", nullptr, nullptr, ColourDepth::sixteen},
      {"screen", nullptr, nullptr, ColourDepth::sixteen},
      {"tmux-256color", nullptr, nullptr, ColourDepth::sixteen},
      {"rxvt-unicode", nullptr, nullptr, ColourDepth::sixteen},
      {"alacritty", nullptr, nullptr, ColourDepth::sixteen},
      {"linux", "truecolor", nullptr, ColourDepth::sixteen},
      {"putty-256color", nullptr, nullptr, ColourDepth::sixteen},
      // eight colours: bright text as bold
      {"linux", nullptr, nullptr, ColourDepth::eight},
      {"ansi", nullptr, nullptr, ColourDepth::eight},
      {"putty", nullptr, nullptr, ColourDepth::eight},
      {"stterm-ish", nullptr, nullptr, ColourDepth::eight},
  };
  for (const Case& c : cases) {
    // Unset and empty are separate rows, so the message tells them apart.
    EXPECT_EQ(colour_depth_from_env(c.term, c.colorterm, c.no_color), c.expected)
        << "TERM=" << (c.term ? c.term : "(unset)")
        << " COLORTERM=" << (c.colorterm ? c.colorterm : "(unset)")
        << " NO_COLOR=" << (c.no_color ? c.no_color : "(unset)");
  }
}

TEST(EscDelay, FromTheEnvironment) {
  struct Case {
    const char* value;
    int expected_ms;
  };
  // Both ends of the range are kept, 0 and 10000; one step outside, -1 or 10001, falls back to 50.
  // The whole value must be a number, so 20ms gives 50 and not 20.
  const Case cases[] = {
      {nullptr, 50}, {"", 50},   {"25", 25},   {"0", 0},    {"10000", 10000},
      {"10001", 50}, {"-1", 50}, {"20ms", 50}, {"abc", 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(esc_delay_ms_from_env(c.value), c.expected_ms) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace zam::platform
