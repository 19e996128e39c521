// zamcfg's command line, read before any file is touched.
#pragma once

#include <string>
#include <vector>

namespace zam::config {

struct ZamcfgCommandLine {
  enum class Verdict { refused, help, version, show, set, copy };
  Verdict verdict = Verdict::refused;
  // Why the line is refused, with the arguments as typed (a message escapes
  // them); empty only when there are no arguments at all.
  std::string refusal;
  // show and set: PROGRAM; copy: FROM and TO.
  std::vector<std::string> files;
  // set: its name=value arguments and --from FILE, in the order given, which
  // decides which of two values for a field counts.
  std::vector<std::string> assignments;
};

// args are argv[1] on:
//   show PROGRAM | set PROGRAM [--from FILE] [name=value...] | copy FROM TO
//   --help | -h | --version, alone
// --help or -h after a command word asks for the help too, except as the
// FILE of --from.  --from=FILE reads as --from FILE, and --from FILE may
// come before PROGRAM.
ZamcfgCommandLine read_zamcfg_command_line(const std::vector<std::string>& args);

}  // namespace zam::config
