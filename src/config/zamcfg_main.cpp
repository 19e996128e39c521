// zamcfg: shows, changes and copies the settings stored in a program file,
// without the full-screen editor.
//
//   zamcfg show PROGRAM
//   zamcfg set PROGRAM [--from FILE] [name=value...]
//   zamcfg copy FROM TO
//   zamcfg --help | -h | --version
//
// Exit codes: 0 done; 1 no stored configuration, or a file to write that is
// not a zam program file; 2 bad usage or a refused value; 3 a file that
// cannot be read or written; 4 the settings shown, kept or copied hold a
// gt_version that is neither 1 nor 2, with which zam writes no bulletin; 6
// started with raised ids.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "build_version.h"
#include "config/config_record.h"
#include "config/program_marker.h"
#include "config/record_text.h"
#include "config/saved_settings.h"
#include "config/trailer.h"
#include "config/zamcfg_command_line.h"
#include "platform/console/control_escapes.h"
#include "platform/files/file.h"
#include "platform/files/program_file.h"
#include "platform/process/exit_codes.h"
#include "platform/process/raised_privileges.h"
#include "platform/process/signals.h"
#include "platform/process/standard_descriptors.h"
#include "platform/process/standard_text.h"

namespace {

using zam::config::ConfigRecord;

namespace codes = zam::exit_code::zamcfg;
constexpr int exit_done = codes::done;
constexpr int exit_no_configuration = codes::no_configuration;
constexpr int exit_not_program = codes::no_configuration;
constexpr int exit_usage = codes::usage;
constexpr int exit_file_error = codes::file_error;
constexpr int exit_unknown_gt_version = codes::unknown_gt_version;
constexpr int exit_raised_privileges = codes::raised_privileges;

// A line quotes arguments and file names, which may hold any bytes: escaped,
// it stays one line that cannot drive the terminal it is shown on.
void say(const std::string& line) {
  zam::platform::write_text(stderr, "zamcfg: " + zam::platform::escape_controls(line) + "\n");
}

// Text asked for, on standard output: exit_done, or exit_file_error, said,
// when it could not all be written.
int print(const std::string& text) {
  errno = 0;
  const bool written = zam::platform::write_text(stdout, text);
  if (std::fflush(stdout) == 0 && written) {
    return exit_done;
  }
  say(std::string("standard output: ") + (errno != 0 ? std::strerror(errno) : "cannot be written"));
  return exit_file_error;
}

// A record that zam would run with and write nothing: done is what the
// command gave otherwise.
int checked_gt_version(int done, const ConfigRecord& record, const std::string& program) {
  const std::string why = zam::config::unknown_gt_version(record, program);
  if (done != exit_done || why.empty()) {
    return done;
  }
  say(why);
  return exit_unknown_gt_version;
}

constexpr const char* usage_lines =
    "usage: zamcfg show PROGRAM\n"
    "       zamcfg set PROGRAM [--from FILE] [name=value...]\n"
    "       zamcfg copy FROM TO\n";

// The help's lines end before this column.
constexpr std::size_t help_columns = 80;

// lead and then words (separated by single blanks), wrapped so that every
// line ends before help_columns; each further line starts with indent.
std::string wrapped(const std::string& lead, std::string_view words, const std::string& indent) {
  std::string text;
  std::string line = lead;
  while (!words.empty()) {
    const std::size_t blank = words.find(' ');
    const std::string_view word = words.substr(0, blank);
    words.remove_prefix(blank == std::string_view::npos ? words.size() : blank + 1);
    if (line.size() + 1 + word.size() >= help_columns) {
      text += line + "\n";
      line = indent;
    } else {
      line += ' ';
    }
    line += word;
  }
  return text + line + "\n";
}

// A --from file as messages name it.
std::string file_name_shown(const std::string& path) {
  return path == "-" ? "standard input" : path;
}

// Bad usage: why (when given) and the usage on standard error, each line
// under the program's name.
int usage(const std::string& why = "") {
  if (!why.empty()) {
    say(why);
  }
  say("usage: zamcfg show PROGRAM | set PROGRAM [--from FILE] [name=value...] | copy FROM TO");
  say("fields: " + zam::config::field_names() + " (see zamcfg --help)");
  return exit_usage;
}

// Asked for: the usage with a few words more, on standard output.
int help() {
  std::string text = usage_lines;
  text +=
      "\n"
      "Shows, changes and copies the settings stored in a zam program file.\n"
      "set and copy write only into a zam program file.  Values are UTF-8, stored\n"
      "as code page 437.  The text fields (" +
      zam::config::text_field_names() +
      ")\n"
      "take \\xNN for any byte but \\x00; every other value, the DOS paths above\n"
      "all, is taken literally.  set --from FILE reads name=value lines as show\n"
      "prints them (FILE - is standard input), so a backup and its restore are\n"
      "  zamcfg show PROGRAM >saved\n"
      "  zamcfg set PROGRAM --from saved\n"
      "\n" +
      wrapped("Fields:", zam::config::field_names(), "  ") +
      "\n"
      "Sort orders (sort_order):\n"
      "  1 Ascending By User's Last Name    5 Ascending By User's First Call\n"
      "  2 Descending By User's Last Name   6 Descending By User's First Call\n"
      "  3 Ascending By User's First Name   7 Ascending By # Of Calls\n"
      "  4 Descending By User's First Name  8 Descending By # Of Calls\n"
      "The last name is what follows the first blank of the name; ascending by\n"
      "first call lists the earliest first call first.\n"
      "\n"
      "Exit codes: 0 done; 1 no stored settings, or not a zam program file;\n"
      "2 bad usage or a refused value; 3 a file cannot be read or written;\n"
      "4 the settings hold a gt_version other than 1 or 2 (zam writes nothing);\n"
      "6 started set-user-ID or set-group-ID: refused.\n"
      "More: man zamcfg\n";
  return print(text);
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

// Settings go only into a zam program file, which the save tests once it
// holds the file's lock: anything else is left as it is.
int saved_or_why(const std::string& program, const zam::config::SaveResult& result) {
  if (result.saved) {
    return exit_done;
  }
  if (result.not_program) {
    say(program + " is not a zam program file; nothing written");
    return exit_not_program;
  }
  say(result.reason);
  return exit_file_error;
}

int save(const std::string& program, const ConfigRecord& record) {
  zam::platform::set_program_path(program);
  zam::config::live_config() = record;
  return saved_or_why(program, zam::config::save_configuration());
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
  return checked_gt_version(print(zam::config::record_text(stored.record)), stored.record, program);
}

struct Assignment {
  std::string where;  // "FILE:LINE: " for a line of a --from file, else empty
  std::string name;
  std::string value;
};

// The text of a --from file ("-": standard input), at most
// max_saved_settings_bytes; on failure says why and gives the exit code.
std::optional<std::string> read_settings_file(const std::string& path, int* code) {
  const std::size_t limit = zam::config::max_saved_settings_bytes;
  std::string text;
  std::vector<char> block(limit + 1);
  if (path == "-") {
    std::size_t n = 0;
    while (text.size() <= limit && (n = std::fread(block.data(), 1, block.size(), stdin)) > 0) {
      text.append(block.data(), n);
    }
    if (std::ferror(stdin) != 0) {
      say("standard input: cannot be read");
      *code = exit_file_error;
      return std::nullopt;
    }
  } else {
    zam::platform::File file;
    // A process substitution or /dev/stdin is a pipe, read to its end as
    // "-" is.
    if (!file.open(path, zam::platform::OpenMode::read_stream)) {
      say(file.error());
      *code = exit_file_error;
      return std::nullopt;
    }
    long n = 0;
    while (text.size() <= limit && (n = file.read(block.data(), block.size())) > 0) {
      text.append(block.data(), static_cast<std::size_t>(n));
      // A short read has met the end: a terminal's end (^D) is not there
      // for a second read, which would wait for another.
      if (static_cast<std::size_t>(n) < block.size()) {
        break;
      }
    }
    if (n < 0) {
      say(file.error());
      *code = exit_file_error;
      return std::nullopt;
    }
  }
  if (text.size() > limit) {
    say(file_name_shown(path) + ": larger than " + std::to_string(limit / 1024) +
        " KiB; not a saved settings file");
    *code = exit_usage;
    return std::nullopt;
  }
  return text;
}

// The assignments of args (name=value and at most one --from FILE), in
// order; on failure says why and gives the exit code.
bool collect_assignments(const std::vector<std::string>& args,
                         std::vector<Assignment>& assignments,
                         int* code) {
  bool from_seen = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--from") {
      if (from_seen || i + 1 == args.size()) {
        say(from_seen ? "--from given twice" : "--from needs a file name");
        *code = usage();
        return false;
      }
      from_seen = true;
      const std::string& path = args[++i];
      const std::optional<std::string> text = read_settings_file(path, code);
      if (!text) {
        return false;
      }
      const zam::config::SavedSettings saved = zam::config::read_saved_settings(*text);
      if (!saved.error.empty()) {
        say(file_name_shown(path) + ": " + saved.error);
        *code = exit_usage;
        return false;
      }
      for (const zam::config::SavedAssignment& line : saved.assignments) {
        assignments.push_back({file_name_shown(path) + ":" + std::to_string(line.line) + ": ",
                               line.name, line.value});
      }
      continue;
    }
    const std::size_t equals = arg.find('=');
    if (equals == std::string::npos || equals == 0) {
      say("\"" + arg + "\" is not name=value");
      *code = usage();
      return false;
    }
    assignments.push_back({"", arg.substr(0, equals), arg.substr(equals + 1)});
  }
  if (assignments.empty()) {
    say(file_name_shown(args.back()) + " holds no settings; nothing written");
    *code = exit_usage;
    return false;
  }
  return true;
}

int set(const std::string& program, const std::vector<std::string>& args) {
  std::vector<Assignment> fields;
  int code = exit_done;
  if (!collect_assignments(args, fields, &code)) {
    return code;
  }
  // Every value is checked before the file is touched.
  ConfigRecord trial = zam::config::default_config();
  for (const Assignment& field : fields) {
    std::string refused = zam::config::set_field(trial, field.name, field.value);
    if (!refused.empty()) {
      say(field.where + refused);
      return exit_usage;
    }
  }
  zam::config::StoredConfig stored;
  if (!read_stored(program, stored, &code)) {
    return code;
  }
  // The fields change the record as stored when the lock is ours, so that a
  // set running at the same time keeps its own changes too.
  ConfigRecord kept;
  zam::config::SaveResult result = zam::config::update_stored_configuration(
      program, [&fields, &kept](ConfigRecord& record, bool) {
        for (const Assignment& field : fields) {
          zam::config::set_field(record, field.name, field.value);
        }
        kept = record;
      });
  return checked_gt_version(saved_or_why(program, result), kept, program);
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
  return checked_gt_version(save(to, stored.record), stored.record, to);
}

}  // namespace

int main(int argc, char** argv) {
  zam::platform::open_closed_standard_descriptors();
  zam::platform::install_fatal_signal_handlers();
  using Verdict = zam::config::ZamcfgCommandLine::Verdict;
  const zam::config::ZamcfgCommandLine line = zam::config::read_zamcfg_command_line(
      std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (line.verdict) {
    case Verdict::refused:
      return usage(line.refusal);
    case Verdict::help:
      return help();
    case Verdict::version:
      return print("zamcfg 2.00 (build " ZAM_BUILD_VERSION ")\n");
    case Verdict::show:
    case Verdict::set:
    case Verdict::copy:
      break;
  }
  // Set-id, zamcfg would let whoever runs it write any settings into any
  // program file that the raised ids may write, root's included.
  if (zam::platform::started_with_raised_privileges()) {
    say("refusing to run set-user-ID or set-group-ID: the caller would choose the program file "
        "written and the settings stored in it, with the raised ids. Remove the bit (chmod ug-s); "
        "to let other users change the settings, give them write access to the program file "
        "itself.");
    return exit_raised_privileges;
  }
  if (line.verdict == Verdict::show) {
    return show(line.files[0]);
  }
  if (line.verdict == Verdict::set) {
    return set(line.files[0], line.assignments);
  }
  return copy(line.files[0], line.files[1]);
}
