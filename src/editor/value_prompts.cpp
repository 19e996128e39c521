/*
 * Asks for one setting at a time in the prompt window and puts the answer into the live record.
 * Each prompt is described by a constant layout, which ask draws before it hands the keyboard to
 * read_field. Simple prompts go through ask_with_default, which replaces an empty answer, while
 * the path prompts loop in prompt_path until the answer is accepted. The window stays shown after
 * ask returns, so each caller hides it when done. The two toggles change their field directly,
 * without a window.
 */
#include "editor/value_prompts.h"

#include <array>

#include "config/config_record.h"
#include "editor/read_field.h"
#include "platform/backend/keyboard.h"
#include "platform/backend/speaker.h"
#include "platform/console/ascii.h"
#include "platform/console/console.h"
#include "platform/files/dos_path.h"

namespace zam::editor {

namespace {

using textwin::place_centre;

// Shared by the written rows and the console's own colours, so that echoed characters match the
// row around them.
constexpr std::int16_t prompt_background = 1;

// The fields depend on each other. max_chars is the number of dashes in the template, and cursor_x
// has to follow the template's centred position, so a change of width means changing all three.
struct PromptLayout {
  const char* row1 = nullptr;  // nullptr: the first row stays blank
  const char* row2 = nullptr;
  const char* field_template = nullptr;
  int max_chars = 0;
  // The echo starts at screen column window_left + cursor_x - 1: 16 + 26 - 1 = 41 for the days, 20
  // + 10 - 1 = 29 for the excluded levels.
  int window_left = 16;  // left column of the output window the echo goes to
  int cursor_x = 1;      // the template's first dash, in that output window
  const char* empty_answer = nullptr;
};

constexpr PromptLayout days_prompt{
    .row2 = "Days To Consider As New User",
    .field_template = "[---]",
    .max_chars = 3,
    .cursor_x = 26,
    .empty_answer = "30",
};
constexpr PromptLayout access_prompt{
    .row2 = "Minimum Access Level To Include",
    .field_template = "[-]",
    .max_chars = 1,
    .cursor_x = 27,
    .empty_answer = "z",
};
constexpr PromptLayout name_prompt{
    .row2 = "Enter The Name Of Your BBS",
    .field_template = "[-----------------------------------]",
    .max_chars = 35,
    .cursor_x = 10,
    .empty_answer = "Unknown BBS",
};
constexpr PromptLayout ascii_prompt{
    .row1 = "Enter The Path And Name Of Your",
    .row2 = "ASCII Bulletin",
    .field_template = "[---------------------------------------]",
    .max_chars = 39,
    .cursor_x = 8,
    .empty_answer = "NONE",
};
constexpr PromptLayout ansi_prompt{
    .row1 = "Enter The Path And Name Of Your",
    .row2 = "ANSI Bulletin",
    .field_template = "[---------------------------------------]",
    .max_chars = 39,
    .cursor_x = 8,
    .empty_answer = "NONE",
};
constexpr PromptLayout exclude_prompt{
    .row1 = "Enter Any Access Levels That Should",
    .row2 = "Be EXCLUDED From The Bulletins",
    .field_template = "[----------------------------]",
    .max_chars = 28,
    .window_left = 20,
    .cursor_x = 10,
    .empty_answer = "NONE",
};

// Shows the prompt and reads one answer, as typed (empty when only Enter was
// pressed); the prompt window stays shown.
std::string ask(EditorWindows& windows, const PromptLayout& layout, bool clear_first) {
  platform::Console& con = platform::console();
  textwin::TextWindow& w = windows.prompt_window;
  con.set_background(prompt_background);
  con.set_text_colour(14);
  // A repeated path prompt would otherwise still show the refusal on row 4, which nothing below
  // overwrites.
  if (clear_first) {
    textwin::window_clear(w);
  }
  textwin::window_show(w);
  if (layout.row1 != nullptr) {
    textwin::window_write(w, place_centre, 1, prompt_background, 15, layout.row1);
  }
  textwin::window_write(w, place_centre, 2, prompt_background, 15, layout.row2);
  textwin::window_write(w, place_centre, 3, prompt_background, 14, layout.field_template);
  // read_field echoes through the console, not through window_write, so the output window is laid
  // over the prompt first. The cursor position counts from that window's corner: row 3 is screen
  // row 18 + 3 - 1 = 20, the template's row.
  con.set_window(layout.window_left, 18, 67, 21);
  con.set_cursor_shape(platform::CursorShape::normal);
  con.set_text_colour(14);
  con.go_to(layout.cursor_x, 3);
  return read_field(layout.max_chars);
}

// The answer, or the prompt's default text when it is empty.
std::string ask_with_default(EditorWindows& windows, const PromptLayout& layout) {
  std::string answer = ask(windows, layout, false);
  return answer.empty() ? std::string(layout.empty_answer) : answer;
}

void rising_tone() {
  // Eight steps, 100 to 800 Hz, take about 200 ms in all; the last one would go on sounding
  // without the nosound call.
  for (int freq_hz = 100; freq_hz <= 800; freq_hz += 100) {
    platform::sound(freq_hz);
    platform::delay(25);
  }
  platform::nosound();
}

template <std::size_t N>
void prompt_path(EditorWindows& windows,
                 const PromptLayout& layout,
                 bool need_extension,
                 std::array<char, N>& field) {
  for (;;) {
    // ask is called directly, so that Enter alone can be told from a typed NONE, which has to pass
    // the path test like any other text.
    const std::string answer = ask(windows, layout, true);
    // Only a typed answer is tested; the default "NONE" is stored as it is.
    if (answer.empty()) {
      config::set_field_text(field, layout.empty_answer);
      break;
    }
    if (platform::is_full_dos_path(answer, need_extension)) {
      config::set_field_text(field, platform::ascii_upper(answer));
      break;
    }
    // Hidden only while the refusal is up; ask sets the normal shape again on the next pass.
    platform::console().set_cursor_shape(platform::CursorShape::hidden);
    textwin::window_write(windows.prompt_window, place_centre, 4, prompt_background, 132,
                          "Full Path And Filename Required");
    rising_tone();
    // The key itself is dropped. The wait keeps the refusal readable, since the next pass clears
    // the window.
    platform::wait_key();
  }
  textwin::window_hide(windows.prompt_window);
}

}  // namespace

// Stops at the first character that does not fit and ignores the rest: " -12x" gives -12.
std::optional<int> leading_integer(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // A sign with no digit after it ends here too, so "-" gives nullopt while "0" gives 0.
  if (i >= text.size() || text[i] < '0' || text[i] > '9') {
    return std::nullopt;
  }
  // Far more digits than any field holds; the rest are not read.
  constexpr long digits_limit = 100000000;
  // The limit is tested before each multiplication, so the largest result is 99999999 * 10 + 9 =
  // 999999999, which fits a 32-bit int. A tenth significant digit is left unread.
  long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < digits_limit) {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  return static_cast<int>(negative ? -value : value);
}

void prompt_include_days(EditorWindows& windows) {
  const std::string answer = ask_with_default(windows, days_prompt);
  // Text that is not a number, such as "abc", leaves the old value in place; the default 30 is for
  // an empty answer only. Three characters give -99 to 999, so the narrowing loses nothing.
  if (const std::optional<int> days = leading_integer(answer)) {
    config::live_config().include_days = static_cast<std::int16_t>(*days);
  }
  textwin::window_hide(windows.prompt_window);
}

void prompt_min_access(EditorWindows& windows) {
  const std::string answer = ask_with_default(windows, access_prompt);
  // The first character exists because an empty answer has already become "z". Its case is kept as
  // typed.
  config::live_config().min_access = answer[0];
  textwin::window_hide(windows.prompt_window);
}

void prompt_bbs_name(EditorWindows& windows) {
  const std::string answer = ask_with_default(windows, name_prompt);
  config::set_field_text(config::live_config().bbs_name, answer);
  textwin::window_hide(windows.prompt_window);
}

void prompt_ascii_path(EditorWindows& windows) {
  prompt_path(windows, ascii_prompt, false, config::live_config().ascii_path);
}

void prompt_ansi_path(EditorWindows& windows) {
  prompt_path(windows, ansi_prompt, true, config::live_config().ansi_path);
}

void prompt_exclude_levels(EditorWindows& windows) {
  const std::string answer = ask_with_default(windows, exclude_prompt);
  // Stored as typed, without the upper-casing that the paths get.
  config::set_field_text(config::live_config().exclude_levels, answer);
  textwin::window_hide(windows.prompt_window);
}

void toggle_clear_screen() {
  // A reference, so that the assignment changes the live record and not a copy.
  char& value = config::live_config().clear_screen;
  value = value == 'Y' ? 'N' : 'Y';
}

void toggle_ascii_bits() {
  char& value = config::live_config().ascii_bits;
  value = value == '7' ? '8' : '7';
}

}  // namespace zam::editor
