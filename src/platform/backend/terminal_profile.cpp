/*
 * Turns environment values, handed in as C strings that may be null, into terminal settings. Null
 * and empty count alike as unset. It also words the notice shown when the terminal is too small
 * for the frame.
 */
#include "platform/backend/terminal_profile.h"

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace zam::platform {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
  for (const std::string_view word : words) {
    if (text.find(word) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

ColourDepth colour_depth_from_env(const char* term, const char* colorterm, const char* no_color) {
  if (no_color != nullptr && no_color[0] != '\0') {
    return ColourDepth::mono;
  }
  const std::string_view name = term == nullptr ? "" : term;
  // Tested before colorterm, so a set COLORTERM cannot lift these terminals out of mono; prefixes
  // match, so vt100-w is mono too.
  if (name.empty() || name == "dumb" || starts_with(name, "vt52") || starts_with(name, "vt100") ||
      starts_with(name, "vt102") || starts_with(name, "vt220") || starts_with(name, "vt320")) {
    return ColourDepth::mono;
  }
  if ((colorterm != nullptr && colorterm[0] != '\0') ||
      contains_any(name, {"16color", "88color", "256color", "direct", "truecolor"})) {
    return ColourDepth::sixteen;
  }
  for (const std::string_view family :
       {"xterm", "screen", "tmux", "rxvt", "konsole", "gnome", "vte", "alacritty", "kitty", "foot",
        "st", "iterm", "wezterm"}) {
    // The dash keeps a short family from claiming longer names: st-meta gives sixteen, while
    // stterm falls through to eight.
    if (name == family || starts_with(name, std::string(family) + "-")) {
      return ColourDepth::sixteen;
    }
  }
  return ColourDepth::eight;
}

bool cursor_addressing_from_env(const char* term) {
  return term != nullptr && term[0] != '\0' && std::string_view(term) != "dumb";
}

std::string size_notice_text(int cols, int rows) {
  return "zam needs " + std::to_string(screen_cols) + "x" + std::to_string(screen_rows) +
         "; this terminal is " + std::to_string(cols) + "x" + std::to_string(rows);
}

int esc_delay_ms_from_env(const char* value) {
  if (value == nullptr || value[0] == '\0') {
    return 50;
  }
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
  // good value.
  errno = 0;
  const long ms = std::strtol(value, &end, 10);
  // Text left after the digits rejects the whole value: 25ms gives 50, not 25. Both 0 and 10000
  // are accepted.
  if (errno != 0 || *end != '\0' || ms < 0 || ms > 10000) {
    return 50;
  }
  return static_cast<int>(ms);
}

}  // namespace zam::platform
