// The programs that judge the renditions, found where Debian installs them.
#pragma once

#include <string>
#include <vector>

#include "child_process.h"

namespace zam::test {

// The path of a program in /usr/bin or /bin; a test that needs a missing one
// fails and is told that ./scripts/check installs it.  Debian's python3 comes
// first: an interpreter of a user's own may lack Debian's modules.
std::string tool_path(const std::string& name);

// Runs the program named by argv[0] (found by tool_path) with the rest of
// argv, in the environment of this process's PATH only.
ChildResult run_tool(std::vector<std::string> argv);

// The tool's verdict: its standard output when it exited 0, else its exit
// code and standard error.
std::string output_or_failure(const ChildResult& result);

}  // namespace zam::test
