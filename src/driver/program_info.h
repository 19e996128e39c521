// What zam --help and zam --version print, and the usage of a refusal.
#pragma once

#include <string>

namespace zam::driver {

// The forms of the command line, one per line, each ended by a line feed.
std::string usage_text();

// The usage, the options of a run, the environment, the exit codes and where
// to read more.  Ends with a line feed.
std::string help_text();

// "zam 2.00 (build <version>)" and a line feed; the build's version is the
// git commit it was built from, or the project's version outside git.
std::string version_text();

}  // namespace zam::driver
