#include "editor/dos_shell.h"

#include <optional>
#include <string>

#include "platform/backend/command.h"
#include "platform/console/console.h"
#include "platform/process/environment.h"

namespace zam::editor {

namespace {

constexpr const char* reminder = "EXIT Returns To ZAM";
// A POSIX shell knows only the lower-case command.
constexpr const char* posix_reminder = "exit Returns To ZAM";

}  // namespace

void run_dos_shell() {
  platform::Console& con = platform::console();
  con.set_cursor_shape(platform::CursorShape::normal);
  con.set_window(1, 1, platform::screen_cols, platform::screen_rows);
  con.set_background(0);
  con.set_text_colour(15);

  const std::optional<std::string> old_prompt = platform::get_env("PROMPT");
  platform::set_env("PROMPT", "EXIT Returns To ZAM$_" + old_prompt.value_or(""));
  con.clear_window();
  // A POSIX shell ignores PROMPT, so the way back is also on the screen, and
  // on the terminal the child is handed.
  const char* const way_back = platform::interpreter_from_comspec() ? reminder : posix_reminder;
  con.put_text(way_back);
  con.put_text("\n\r");
  platform::run_command_interpreter(way_back);
  platform::set_env("PROMPT", old_prompt);

  con.set_cursor_shape(platform::CursorShape::hidden);
}

}  // namespace zam::editor
