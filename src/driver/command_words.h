// The command words of the program's first argument, and the choice of the
// job that start-up leads to.
#pragma once

namespace zam::driver {

// Whether the argument begins with CONFIG (6 characters compared), /CONFIG or
// -CONFIG (7 characters), ASCII letters compared without regard to case;
// whatever follows the word is ignored.  A null argument matches nothing.
bool is_config_word(const char* arg);

// --help, -h and /? ask for the usage, --version for the version; each only
// as the whole argument, compared exactly.  Anything else, and a null
// argument, is none: the argument keeps its usual meaning.
enum class InfoRequest { none, help, version };
InfoRequest info_request(const char* arg);

enum class Job {
  first_run,    // no stored configuration: the notice, then the editor
  editor,       // a command word asked for the editor
  bulletins_1,  // a bulletin run on the layout 1 user file (gt_version '1')
  bulletins_2,  // a bulletin run on the layout 2 user file (gt_version '2')
  nothing,      // any other gt_version: no run, exit_code::unknown_gt_version
};

// The job once GT's paths and the configuration are known.  first_arg is
// argv[1], or null when there is none; later arguments are never examined.
Job choose_job(bool stored_config_found, const char* first_arg, char gt_version);

}  // namespace zam::driver
