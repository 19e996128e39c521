// The parts of zam --help that differ between Linux and Windows: the
// environment that the system's build reads, and where its manuals are.
#pragma once

#include <string>

namespace zam::driver {

// The --json option's line and, where the build may draw one, --png's.
std::string help_json_and_png();

// "Environment:" and a line for each variable; ends with a line feed.
std::string help_environment();

// The line that says where to read more; ends with a line feed.
std::string help_more();

}  // namespace zam::driver
