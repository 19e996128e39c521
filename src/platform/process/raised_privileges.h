// Whether the process runs with more privilege than the user who started it.
#pragma once

namespace zam::platform {

// True when the kernel started us with raised ids (a set-user-ID or
// set-group-ID program file, or file capabilities): then the environment
// and everything else the caller chose must not be trusted.  Always false on
// Windows, which has no such programs.
bool started_with_raised_privileges();

}  // namespace zam::platform
