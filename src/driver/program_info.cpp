/*
 * Builds, as strings, the texts that run_program() prints for a help or version request and that
 * refuse() sends to standard error; nothing here writes output. The full help starts with the same
 * usage a refusal shows, then adds option lines made from the rendition table that the option
 * parser also searches, so a new row needs no edit here. Wording that depends on the system comes
 * from the functions of driver/system_help.h.
 */
#include "driver/program_info.h"

#include <algorithm>
#include <string_view>

#include "build_version.h"
#include "bulletin/rendition_kinds.h"
#include "driver/system_help.h"

namespace zam::driver {
namespace {

// A line for each rendition's option, from its row.
std::string rendition_option_lines() {
  // With the indent of two added below, descriptions start 21 characters in, level with the -q and
  // --dry-run lines typed out in help_text().
  constexpr std::size_t option_width = 19;  // "--utf8-ascii PATH  "
  constexpr std::string_view manual = "{manual}";
  std::string lines;
  for (const bulletin::RenditionKind& kind : bulletin::rendition_kinds()) {
    // A null supported means the rendition has no check to fail, so its line is listed on every
    // system.
    if (kind.supported != nullptr && !kind.supported() && !help_lists_every_rendition()) {
      continue;
    }
    std::string option = std::string(kind.option) + " PATH";
    // Pads without ever cutting: "--html PATH" (11 characters) grows to 19, while an option of 19
    // or more still gets one space before its help.
    option.resize(std::max(option_width, option.size() + 1), ' ');
    std::string help(kind.help);
    // Only the first {manual} in a row's help is replaced; a second would be printed as it stands.
    if (const std::size_t at = help.find(manual); at != std::string::npos) {
      help.replace(at, manual.size(), help_manual());
    }
    lines += "  " + option + help + "\n";
  }
  return lines;
}

}  // namespace

std::string usage_text() {
  return "usage: zam [OPTION]...     write the new-user bulletins\n"
         "       zam CONFIG          open the configuration editor\n"
         "       zam --help          this text (also -h and /?)\n"
         "       zam --version       the version\n";
}

std::string help_text() {
  // The pieces are joined without separators, so each must end its own last line. The exit code
  // numbers are typed by hand and must be kept in step with exit_codes.h.
  return usage_text() +
         "\n"
         "A bulletin run lists the users who joined the GT board in the last N days,\n"
         "in an ASCII and an ANSI bulletin.  CONFIG (also /CONFIG or -CONFIG, in any\n"
         "case) opens the full-screen editor of the settings, which are stored in\n"
         "this program file; zamcfg shows and changes them from a script.\n"
         "\n"
         "Options of a bulletin run (PATH may also follow =, as in --html=PATH):\n"
         "  -q, --quiet        without a terminal, no final screen on standard output;\n"
         "                     the lines on standard error are still written\n"
         "  --dry-run          the whole run, but no file is written: standard error\n"
         "                     says what would have been written, and where\n" +
         rendition_option_lines() +
         "A PATH is a DOS path (C:\\WWW\\NEW.HTM) or a host path, or - for standard\n"
         "output in place of the final screen.  Each is made even when its bulletin's\n"
         "path is NONE, and refused when it names another file of the run.\n"
         "Any other argument that begins with - is refused (but - and -CONFIG);\n"
         "any other argument that does not starts a bulletin run.\n"
         "\n" +
         help_environment() +
         "\n"
         "Exit codes:\n"
         "  0  done, or nothing to do (both bulletin paths NONE)\n"
         "  1  the GT user file cannot be opened\n"
         "  2  the program file cannot be read\n"
         "  3  GTPATH is not set (or empty), or GT.CNF cannot be opened\n" +
         help_exit_code_4() +
         "  5  the command line is refused (also --png in a build without it), or\n"
         "     this text cannot be written\n" +
         help_exit_code_6() +
         "  7  a bulletin or rendition asked for could not be written (the others\n"
         "     are); standard error and the summary line name it\n"
         "  8  the stored gt_version is neither 1 nor 2: nothing done\n"
         "\n" +
         help_more();
}

std::string version_text() {
  // ZAM_BUILD_VERSION must be a string literal, since it is joined to its neighbours at compile
  // time.
  return "zam 2.00 (build " ZAM_BUILD_VERSION ")\n";
}

}  // namespace zam::driver
