/*
 * Supplies the POSIX wording that help_text() and rendition_option_lines() splice into zam --help;
 * every function returns fixed text or a fixed answer and reads nothing from the environment.
 */
#include "driver/system_help.h"

namespace zam::driver {

std::string help_manual() {
  return "man zam";
}

// With true, the skip in rendition_option_lines() is never taken, so --png is listed even by a
// build that refuses it.
bool help_lists_every_rendition() {
  return true;
}

std::string help_environment() {
  return "Environment:\n"
         "  GTPATH           GT's home directory as a DOS path, e.g. C:\\GT (required)\n"
         "  ZAM_DRIVE_<X>    the directory that stands for DOS drive X:,\n"
         "                   e.g. ZAM_DRIVE_C=/srv/bbs\n"
         "  ZAM_ESCDELAY     ms the editor waits after ESC for the rest of a key (50)\n"
         "  NO_COLOR, COLORTERM, TERM\n"
         "                   whether and how the editor uses colours\n"
         "  COMSPEC, SHELL   the command interpreter for the editor's D key\n";
}

// The final line feed matters: help_text() puts exit code 5 straight after this.
std::string help_exit_code_4() {
  return "  4  the editor has no terminal and no more keys on standard input, or\n"
         "     its terminal cannot place the cursor (TERM=dumb or unset)\n";
}

std::string help_exit_code_6() {
  return "  6  started with raised ids (set-user-ID or set-group-ID): refused\n";
}

std::string help_more() {
  return "More: man zam, man zamcfg\n";
}

}  // namespace zam::driver
