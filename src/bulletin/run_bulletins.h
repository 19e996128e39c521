// The bulletin run: the program's nightly job.
#pragma once

#include "bulletin/run_request.h"
#include "bulletin/user_scan.h"

namespace zam::bulletin {

// Reads GT's user file in the given layout (1 or 2), writes the ASCII and the
// ANSI bulletin that the live configuration asks for, shows the run's
// screens and ends the process: exit code 1 when the user file cannot be
// opened, 7 when an output asked for (a bulletin or a rendition) could not be
// written, which is then named on standard error after the screen is left
// while every other output is still written, else 0 (also with nothing to
// do).
// request is what the command line asked of the run: a quiet run writes no
// final screen; the renditions of the list are made and written beside the
// bulletins; a dry run makes every output in memory and says on standard
// error what it would have written.  scan says how the user file is read,
// and every way gives the same run.
[[noreturn]] void run_bulletins(gt::UserFileLayout layout,
                                const RunRequest& request,
                                const ScanOptions& scan = {});

}  // namespace zam::bulletin
