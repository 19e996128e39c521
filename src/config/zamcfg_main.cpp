// zamcfg: shows, changes and copies the settings stored in a program file,
// without the full-screen editor.
//
//   zamcfg show PROGRAM
//   zamcfg set PROGRAM name=value...
//   zamcfg copy FROM TO
//   zamcfg --help | -h | --version
//
// Exit codes: 0 done; 1 no stored configuration, or a file to write that is
// not a zam program file; 2 bad usage or a refused value; 3 a file that
// cannot be read or written.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "build_version.h"
#include "config/config_record.h"
#include "config/program_marker.h"
#include "config/record_text.h"
#include "config/trailer.h"
#include "platform/process/program_file.h"
#include "platform/process/signals.h"

namespace {

using zam::config::ConfigRecord;

constexpr int exit_done = 0;
constexpr int exit_no_configuration = 1;
constexpr int exit_not_program = 1;
constexpr int exit_usage = 2;
constexpr int exit_file_error = 3;

void say(const std::string& line) {
  std::fputs(("zamcfg: " + line + "\n").c_str(), stderr);
}

constexpr const char* usage_lines =
    "usage: zamcfg show PROGRAM\n"
    "       zamcfg set PROGRAM name=value...\n"
    "       zamcfg copy FROM TO\n";

// Bad usage: the usage on standard error, each line under the program's name.
int usage() {
  say("usage: zamcfg show PROGRAM | set PROGRAM name=value... | copy FROM TO (see zamcfg --help)");
  say("fields: " + zam::config::field_names());
  return exit_usage;
}

// Asked for: the usage with a few words more, on standard output.
int help() {
  std::string text = usage_lines;
  text +=
      "\n"
      "Shows, changes and copies the settings stored in a zam program file.\n"
      "set and copy write only into a zam program file; values are UTF-8, stored\n"
      "as code page 437, with \\xNN for any byte.\n"
      "\n"
      "Fields: " +
      zam::config::field_names() +
      "\n"
      "\n"
      "Exit codes: 0 done; 1 no stored settings, or not a zam program file;\n"
      "2 bad usage or a refused value; 3 a file cannot be read or written.\n"
      "More: man zamcfg\n";
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? exit_done : exit_file_error;
}

// Reads the stored record of program; on failure says why and gives the exit
// code in *code.
bool read_stored(const std::string& program, zam::config::StoredConfig& stored, int* code) {
  stored = zam::config::read_stored_configuration(program);
  if (!stored.opened || !stored.error.empty()) {
    say(stored.error);
    *code = exit_file_error;
    return false;
  }
  return true;
}

// Settings go only into a zam program file: anything else is left as it is.
bool writable_program(const std::string& program, int* code) {
  zam::config::ProgramFileCheck check = zam::config::check_program_file(program);
  if (!check.opened) {
    say(check.error);
    *code = exit_file_error;
    return false;
  }
  if (!check.is_program) {
    say(program + " is not a zam program file; nothing written");
    *code = exit_not_program;
    return false;
  }
  return true;
}

int save(const std::string& program, const ConfigRecord& record) {
  int code = exit_done;
  if (!writable_program(program, &code)) {
    return code;
  }
  zam::platform::set_program_path(program);
  zam::config::live_config() = record;
  zam::config::SaveResult result = zam::config::save_configuration();
  if (!result.saved) {
    say(result.reason);
    return exit_file_error;
  }
  return exit_done;
}

// No settings found in program: a zam program file not yet set up, or some
// other file given by mistake, which the sysop must be told apart.
int no_stored_configuration(const std::string& program) {
  const zam::config::ProgramFileCheck check = zam::config::check_program_file(program);
  if (check.opened && !check.is_program) {
    say(program + " is not a zam program file");
    return exit_not_program;
  }
  say(program + " holds no stored configuration");
  return exit_no_configuration;
}

int show(const std::string& program) {
  zam::config::StoredConfig stored;
  int code = exit_done;
  if (!read_stored(program, stored, &code)) {
    return code;
  }
  if (!stored.found) {
    return no_stored_configuration(program);
  }
  std::string text = zam::config::record_text(stored.record);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? exit_done : exit_file_error;
}

int set(const std::string& program, const std::vector<std::string>& assignments) {
  std::vector<std::pair<std::string, std::string>> fields;
  ConfigRecord trial = zam::config::default_config();
  for (const std::string& assignment : assignments) {
    std::size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) {
      say("\"" + assignment + "\" is not name=value");
      return usage();
    }
    std::string name = assignment.substr(0, equals);
    std::string value = assignment.substr(equals + 1);
    // Every value is checked before the file is touched.
    std::string refused = zam::config::set_field(trial, name, value);
    if (!refused.empty()) {
      say(refused);
      return exit_usage;
    }
    fields.emplace_back(std::move(name), std::move(value));
  }
  zam::config::StoredConfig stored;
  int code = exit_done;
  if (!read_stored(program, stored, &code) || !writable_program(program, &code)) {
    return code;
  }
  // The fields change the record as stored when the lock is ours, so that a
  // set running at the same time keeps its own changes too.
  zam::config::SaveResult result =
      zam::config::update_stored_configuration(program, [&fields](ConfigRecord& record, bool) {
        for (const auto& [name, value] : fields) {
          zam::config::set_field(record, name, value);
        }
      });
  if (!result.saved) {
    say(result.reason);
    return exit_file_error;
  }
  return exit_done;
}

int copy(const std::string& from, const std::string& to) {
  zam::config::StoredConfig stored;
  int code = exit_done;
  if (!read_stored(from, stored, &code)) {
    return code;
  }
  if (!stored.found) {
    return no_stored_configuration(from);
  }
  return save(to, stored.record);
}

}  // namespace

int main(int argc, char** argv) {
  zam::platform::install_fatal_signal_handlers();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    return help();
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::fputs("zamcfg 2.00 (build " ZAM_BUILD_VERSION ")\n", stdout);
    return std::fflush(stdout) == 0 ? exit_done : exit_file_error;
  }
  if (args.size() < 2) {
    return usage();
  }
  const std::string& command = args[0];
  if (command == "show" && args.size() == 2) {
    return show(args[1]);
  }
  if (command == "set" && args.size() >= 3) {
    return set(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  if (command == "copy" && args.size() == 3) {
    return copy(args[1], args[2]);
  }
  return usage();
}
