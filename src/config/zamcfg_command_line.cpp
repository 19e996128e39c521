#include "config/zamcfg_command_line.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zam::config {

namespace {

using Verdict = ZamcfgCommandLine::Verdict;

ZamcfgCommandLine refused(std::string why) {
  ZamcfgCommandLine line;
  line.refusal = std::move(why);
  return line;
}

ZamcfgCommandLine with(Verdict verdict, std::vector<std::string> files = {}) {
  ZamcfgCommandLine line;
  line.verdict = verdict;
  line.files = std::move(files);
  return line;
}

bool is_help(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

// Whether a command's arguments ask for the help: --help or -h anywhere but
// as the FILE of --from.
bool asks_for_help(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--from") {
      ++i;
    } else if (is_help(args[i])) {
      return true;
    }
  }
  return false;
}

// set's arguments: PROGRAM is the first that is neither --from nor its FILE,
// so that --from FILE may come before it too; the rest keep their order.
ZamcfgCommandLine set_command(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  std::optional<std::string> program;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--from" && i + 1 < args.size()) {
      rest.push_back(args[i]);
      rest.push_back(args[++i]);
    } else if (!program && args[i] != "--from") {
      program = args[i];
    } else {
      rest.push_back(args[i]);
    }
  }
  if (!program) {
    return refused("set needs PROGRAM");
  }
  if (rest.empty()) {
    return refused("set needs name=value or --from FILE");
  }
  ZamcfgCommandLine line = with(Verdict::set, {*program});
  line.assignments = std::move(rest);
  return line;
}

}  // namespace

ZamcfgCommandLine read_zamcfg_command_line(const std::vector<std::string>& typed) {
  if (typed.empty()) {
    return refused("");
  }
  const std::string& command = typed[0];
  if (is_help(command) || command == "--version") {
    if (typed.size() > 1) {
      return refused(command + " takes nothing after it");
    }
    return with(is_help(command) ? Verdict::help : Verdict::version);
  }
  if (command != "show" && command != "set" && command != "copy") {
    return refused((command.starts_with("-") ? "unknown option " : "unknown command ") + command);
  }
  // --from=FILE as the two arguments it stands for, as the options of zam
  // read.
  std::vector<std::string> args;
  for (const std::string& arg : typed) {
    // The FILE of --from is a name, whatever it looks like.
    const bool is_file = args.size() > 1 && args.back() == "--from";
    if (is_file || !arg.starts_with("--from=")) {
      args.push_back(arg);
    } else if (arg.size() == 7) {
      return refused("--from needs a file name");
    } else {
      args.emplace_back("--from");
      args.push_back(arg.substr(7));
    }
  }
  if (asks_for_help(args)) {
    return with(Verdict::help);
  }
  if (command == "show") {
    return args.size() == 2 ? with(Verdict::show, {args[1]}) : refused("show needs one PROGRAM");
  }
  if (command == "set") {
    return set_command(args);
  }
  return args.size() == 3 ? with(Verdict::copy, {args[1], args[2]})
                          : refused("copy needs FROM and TO");
}

}  // namespace zam::config
