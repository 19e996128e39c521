#include "driver/first_run_notice.h"

#include <string>

#include "platform/backend/keyboard.h"
#include "platform/backend/speaker.h"
#include "platform/console/console.h"
#include "platform/files/program_file.h"
#include "textwin/popup.h"
#include "textwin/style.h"

namespace zam::driver {

using namespace textwin::style;

void show_first_run_notice() {
  platform::sound(300);
  platform::delay(150);
  platform::sound(150);
  platform::delay(150);
  platform::nosound();

  // Background 15 keeps only its low three bits: a light grey backdrop.
  textwin::popup_window(1, 1, 80, 25, white, black, single_frame, no_shadow);
  platform::console().set_cursor_shape(platform::CursorShape::hidden);
  textwin::popup_window(10, 5, 70, 13, red, white, double_frame, black);
  textwin::centred_line("Zamrite\n\n");
  platform::console().set_text_colour(14);
  textwin::centred_line("An Error Has Occured Reading\n");
  textwin::centred_line("Your Configuration Options\n");
  textwin::centred_line("Please Press Enter For Config Mode\n");

  platform::drain_keyboard();
  // Run from cron before the first setup, the key never comes: the log must
  // say what is missing rather than only that there is no keyboard.
  const std::string& program = platform::program_path();
  platform::wait_key("no settings are stored in " + program +
                     " yet: store them with zam CONFIG in a terminal, or with zamcfg set " +
                     program + " name=value... (see zamcfg --help)");
}

}  // namespace zam::driver
