// The parts of zam --help that differ between Linux and Windows: the
// environment that the system's build reads, and where its manuals are.
#pragma once

#include <string>

namespace zam::driver {

// Where the manual of zam is, as --help names it: "man zam".
std::string help_manual();

// Whether --help lists the renditions that this build cannot make, since
// another build for the system can (--png on Linux); else it lists only
// those it can.
bool help_lists_every_rendition();

// "Environment:" and a line for each variable; ends with a line feed.
std::string help_environment();

// The lines of exit codes 4 (no keyboard) and 6 (raised ids), which speak
// of what the system has: a terminal or a console, set-id bits or none.
std::string help_exit_code_4();
std::string help_exit_code_6();

// The line that says where to read more; ends with a line feed.
std::string help_more();

}  // namespace zam::driver
