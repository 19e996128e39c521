// The program's command line: the options of a bulletin run, the requests
// for the usage and the version, and the argument that may be a command word.
#pragma once

#include <string>

#include "bulletin/run_request.h"

namespace zam::driver {

struct RunOptions {
  enum class Verdict {
    run,      // start up as usual: the editor or a bulletin run
    help,     // print the usage and end
    version,  // print the version and end
    refused,  // say why (refusal) with the usage on standard error and end
  };
  Verdict verdict = Verdict::run;
  // The first argument that is no option: a command word, or any other text,
  // which starts a bulletin run.  Null when there is none.
  const char* first_word = nullptr;
  bulletin::RunRequest request;
  // Why the command line is refused, as one line without "zam: ", the
  // argument quoted with its control bytes escaped (platform::escape_controls).
  std::string refusal;
};

// Reads argv[1] to argv[argc - 1] from left to right.
//   -q, --quiet            request.quiet
//   --dry-run              request.dry_run
//   --utf8, --utf8-ascii, --html, --json, --png PATH
//                          the rendition's path: the next argument, or the
//                          text after "=" (--html=PATH).  "-" is standard
//                          output; an empty PATH, or a next argument that
//                          begins with "-" and is not "-", is a PATH missing.
//                          Each may be given once: a second is refused.
//                          Two renditions that both ask for "-" are
//                          refused.
//   --help, -h, /?         help;  --version  version
//   --                     every argument after it is no option
// The first help or version request, unknown option or missing PATH decides
// the verdict there and then, whatever follows.  An unknown option is any
// other argument that begins with "-", but "-" itself and the command word
// -CONFIG.  Every other argument (CONFIG, -CONFIG, /CONFIG, "-") is no
// option: the first of them is first_word, and the rest are ignored, as they
// always were.
RunOptions parse_run_options(int argc, const char* const* argv);

}  // namespace zam::driver
