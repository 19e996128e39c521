// The value prompts of keys 1, 2, 3, 4, 5 and A, and the toggles of keys 8
// and 9.  Each prompt shows the prompt window, reads one answer, stores it in
// the live record and leaves the prompt window hidden.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/main_screen.h"

namespace zam::editor {

void prompt_include_days(EditorWindows& windows);
void prompt_min_access(EditorWindows& windows);
void prompt_bbs_name(EditorWindows& windows);
// The two path prompts repeat, with a refusal line and rising tones, until
// the answer is a full DOS path (with an extension for the ANSI path) or
// empty, which stores "NONE".
void prompt_ascii_path(EditorWindows& windows);
void prompt_ansi_path(EditorWindows& windows);
void prompt_exclude_levels(EditorWindows& windows);

// Key 8: 'Y' becomes 'N', anything else 'Y'.  Key 9: '7' becomes '8',
// anything else '7'.
void toggle_clear_screen();
void toggle_ascii_bits();

// The decimal integer at the start of text, after leading white space, with
// an optional sign; nullopt when the text does not begin with a number.
// Digits go on while they fit an int (the days field holds at most three).
std::optional<int> leading_integer(std::string_view text);

}  // namespace zam::editor
