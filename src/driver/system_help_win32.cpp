#include "driver/system_help.h"

namespace zam::driver {

// Windows has real drive letters, a console rather than a terminal, and no
// man: the manuals are text files beside the program.
std::string help_manual() {
  return "zam.txt";
}

bool help_lists_every_rendition() {
  return false;
}

std::string help_environment() {
  return "Environment:\n"
         "  GTPATH           GT's home directory, e.g. C:\\GT or \\\\SERVER\\BBS\\GT\n"
         "                   (required)\n"
         "  ZAM_DRIVE_<X>    a folder that stands for drive X:, for a board copied\n"
         "                   elsewhere (unset: the real drive)\n"
         "  COMSPEC          the command interpreter for the editor's D key\n";
}

std::string help_exit_code_4() {
  return "  4  the editor has no console and no more keys on standard input\n";
}

// Windows programs have no set-id bits: the code is never given there.
std::string help_exit_code_6() {
  return "";
}

std::string help_more() {
  return "More: README.txt, zam.txt and zamcfg.txt beside zam.exe\n";
}

}  // namespace zam::driver
