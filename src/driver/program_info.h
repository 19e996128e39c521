// What zam --help and zam --version print.
#pragma once

#include <string>

namespace zam::driver {

// The usage: the two jobs, the environment, the exit codes and where to read
// more.  Ends with a line feed.
std::string help_text();

// "zam 2.00 (build <version>)" and a line feed; the build's version is the
// git commit it was built from, or the project's version outside git.
std::string version_text();

}  // namespace zam::driver
