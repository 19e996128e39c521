// The command lines of zam and zamcfg: the fuzz input split at NUL bytes
// into arguments.  A reason is given exactly when the line is refused, and
// it is one line that cannot drive a terminal (zamcfg's once its messages
// escape it); --opt=PATH reads as --opt PATH; the command word and the job
// follow from the first argument that is no option, as a caller typing
// CONFIG in any case expects.  What zamcfg set stores, and the input read as
// a --from file, survives a backup and its restore.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "captured_output.h"
#include "config/config_record.h"
#include "config/record_text.h"
#include "config/saved_settings.h"
#include "config/zamcfg_command_line.h"
#include "driver/command_words.h"
#include "driver/driver.h"
#include "driver/program_info.h"
#include "driver/run_options.h"
#include "fuzz_check.h"
#include "memory_console.h"
#include "platform/console/control_escapes.h"
#include "platform/process/exit_codes.h"

namespace {

using zam::driver::RunOptions;

RunOptions parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"zam"};
  for (const std::string& arg : args) {
    argv.push_back(arg.c_str());
  }
  return zam::driver::parse_run_options(static_cast<int>(argv.size()), argv.data());
}

bool is_rendition_option(std::string_view name) {
  return name == "--utf8" || name == "--utf8-ascii" || name == "--html" || name == "--json" ||
         name == "--png";
}

// The same line with each --opt=PATH of a rendition given as two arguments,
// where PATH could stand as an argument of its own.
std::vector<std::string> split_values(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  bool options_ended = false;
  for (const std::string& arg : args) {
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
    if (!options_ended && equals != std::string::npos && is_rendition_option(name) &&
        (value == "-" || (!value.empty() && value[0] != '-'))) {
      out.push_back(name);
      out.push_back(value);
    } else {
      out.push_back(arg);
    }
    options_ended = options_ended || arg == "--";
  }
  return out;
}

std::string word(const RunOptions& options) {
  return options.first_word == nullptr ? std::string("(none)") : options.first_word;
}

bool same(const RunOptions& a, const RunOptions& b) {
  const auto& x = a.request;
  const auto& y = b.request;
  return a.verdict == b.verdict && a.refusal == b.refusal && word(a) == word(b) &&
         x.quiet == y.quiet && x.dry_run == y.dry_run && x.renditions.utf8 == y.renditions.utf8 &&
         x.renditions.utf8_ascii == y.renditions.utf8_ascii &&
         x.renditions.html == y.renditions.html && x.renditions.json == y.renditions.json &&
         x.renditions.png == y.renditions.png;
}

// CONFIG, /CONFIG or -CONFIG at the start, letters in any case.
bool starts_with_config_word(const std::string& arg) {
  std::string_view rest(arg);
  if (!rest.empty() && (rest[0] == '/' || rest[0] == '-')) {
    rest.remove_prefix(1);
  }
  if (rest.size() < 6) {
    return false;
  }
  for (std::size_t i = 0; i < 6; ++i) {
    if (std::toupper(static_cast<unsigned char>(rest[i])) != "CONFIG"[i]) {
      return false;
    }
  }
  return true;
}

FUZZ_NO_COVERAGE bool is_one_safe_line(const std::string& text) {
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) {
      return false;
    }
  }
  return true;
}

using zam::config::ZamcfgCommandLine;

bool same(const ZamcfgCommandLine& a, const ZamcfgCommandLine& b) {
  return a.verdict == b.verdict && a.refusal == b.refusal && a.files == b.files &&
         a.assignments == b.assignments;
}

// zamcfg's --from=FILE given as two arguments, where FILE is not empty and
// the argument is not itself the FILE of a --from.
std::vector<std::string> split_from(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const std::string& arg : args) {
    const bool is_file = out.size() > 1 && out.back() == "--from";
    if (!out.empty() && !is_file && arg.starts_with("--from=") && arg.size() > 7) {
      out.emplace_back("--from");
      out.push_back(arg.substr(7));
    } else {
      out.push_back(arg);
    }
  }
  return out;
}

// What show prints of a record, set --from reads back to the same settings:
// a backup restores what it saved.
void check_round_trip(const zam::config::ConfigRecord& record) {
  const std::string text = zam::config::record_text(record);
  const zam::config::SavedSettings saved = zam::config::read_saved_settings(text);
  FUZZ_CHECK(saved.error.empty(), "what show prints reads as saved settings");
  zam::config::ConfigRecord restored = zam::config::default_config();
  for (const zam::config::SavedAssignment& line : saved.assignments) {
    FUZZ_CHECK(zam::config::set_field(restored, line.name, line.value).empty(),
               "every line show prints is taken back");
  }
  FUZZ_CHECK(zam::config::record_text(restored) == text, "a backup restores what it saved");
}

// The assignments, as set applies them to the defaults: refused ones leave
// the record as it was.
void apply(zam::config::ConfigRecord& record, const std::string& name, const std::string& value) {
  const zam::config::ConfigRecord before = record;
  const std::string why = zam::config::set_field(record, name, value);
  if (!why.empty()) {
    FUZZ_CHECK(zam::config::record_text(record) == zam::config::record_text(before),
               "a refused value changes nothing");
  }
}

void check_zamcfg(const std::vector<std::string>& args) {
  const ZamcfgCommandLine line = zam::config::read_zamcfg_command_line(args);
  using Verdict = ZamcfgCommandLine::Verdict;
  const bool refused = line.verdict == Verdict::refused;
  FUZZ_CHECK(refused == (!line.refusal.empty() || args.empty()),
             "zamcfg gives a reason exactly when it refuses a line it was given");
  FUZZ_CHECK(is_one_safe_line(zam::platform::escape_controls(line.refusal)),
             "zamcfg's refusal, escaped, is one line with no control byte");
  const std::size_t files = line.verdict == Verdict::copy                                   ? 2
                            : line.verdict == Verdict::show || line.verdict == Verdict::set ? 1
                                                                                            : 0;
  FUZZ_CHECK(line.files.size() == files, "each command gets its files");
  FUZZ_CHECK(line.verdict == Verdict::set || line.assignments.empty(),
             "only set takes assignments");
  if (line.verdict == Verdict::set) {
    FUZZ_CHECK(!line.assignments.empty(), "set has something to set");
  }
  FUZZ_CHECK(same(zam::config::read_zamcfg_command_line(split_from(args)), line),
             "--from=FILE reads as --from FILE");
  if (line.verdict == Verdict::set) {
    zam::config::ConfigRecord record = zam::config::default_config();
    for (std::size_t i = 0; i < line.assignments.size(); ++i) {
      const std::string& arg = line.assignments[i];
      const std::size_t equals = arg.find('=');
      if (arg == "--from") {
        ++i;
      } else if (equals != std::string::npos && equals > 0) {
        apply(record, arg.substr(0, equals), arg.substr(equals + 1));
      }
    }
    check_round_trip(record);
  }
}

// The input as a --from file.
void check_saved_settings(std::string_view text) {
  const zam::config::SavedSettings saved = zam::config::read_saved_settings(text);
  if (!saved.error.empty()) {
    FUZZ_CHECK(saved.assignments.empty(), "a refused file gives no settings");
    return;
  }
  zam::config::ConfigRecord record = zam::config::default_config();
  for (const zam::config::SavedAssignment& line : saved.assignments) {
    FUZZ_CHECK(!line.name.empty(), "every setting names its field");
    apply(record, line.name, line.value);
  }
  check_round_trip(record);
}

// What zam itself does with a line it answers at once (help, version, a
// refusal): the text and the exit code a user gets, and no screen.
void check_program(const std::vector<std::string>& args, const RunOptions& options) {
  std::vector<std::string> words{"zam"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  zam::test::use_memory_backend();
  int code = -1;
  const zam::fuzz::Captured output = zam::fuzz::captured([&] {
    try {
      zam::driver::run_program(static_cast<int>(words.size()), argv.data());
    } catch (const zam::test::ProcessEnded& ended) {
      code = ended.code;
    }
  });
  switch (options.verdict) {
    case RunOptions::Verdict::help:
      FUZZ_CHECK(code == 0 && output.out == zam::driver::help_text() && output.err.empty(),
                 "help goes to standard output, and ends with 0");
      break;
    case RunOptions::Verdict::version:
      FUZZ_CHECK(code == 0 && output.out == zam::driver::version_text() && output.err.empty(),
                 "the version goes to standard output, and ends with 0");
      break;
    default: {
      FUZZ_CHECK(code == zam::exit_code::usage && output.out.empty(),
                 "a refused line ends with the usage code and prints nothing");
      const std::size_t end = output.err.find('\n');
      FUZZ_CHECK(end != std::string::npos && output.err.substr(0, end) == "zam: " + options.refusal,
                 "the refusal is the first line on standard error");
      // Each line under the program's name, the usage first.
      std::string rest;
      for (std::size_t at = end + 1; at < output.err.size();) {
        const std::size_t line_end = output.err.find('\n', at);
        FUZZ_CHECK(output.err.compare(at, 5, "zam: ") == 0 && line_end != std::string::npos,
                   "every line of a refusal is the program's");
        rest += output.err.substr(at + 5, line_end + 1 - at - 5);
        at = line_end + 1;
      }
      FUZZ_CHECK(rest.starts_with(zam::driver::usage_text()), "the usage follows the refusal");
      for (const char ch : output.err) {
        const auto byte = static_cast<unsigned char>(ch);
        FUZZ_CHECK(ch == '\n' || (byte >= 0x20 && byte != 0x7F),
                   "standard error holds no control byte but its line ends");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() <= 16; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(static_cast<char>(data[i]));
    }
  }
  if (size == 0) {
    args.clear();
  }

  check_zamcfg(args);
  check_saved_settings(std::string_view(reinterpret_cast<const char*>(data), size));

  const RunOptions options = parse(args);
  const bool refused = options.verdict == RunOptions::Verdict::refused;
  FUZZ_CHECK(refused == !options.refusal.empty(), "a reason exactly when the line is refused");
  FUZZ_CHECK(is_one_safe_line(options.refusal), "a refusal is one line with no control byte");
  FUZZ_CHECK(same(parse(split_values(args)), options), "--opt=PATH reads as --opt PATH");

  // Help or version: nothing after the deciding argument counts.
  if (options.verdict != RunOptions::Verdict::run) {
    check_program(args, options);
    std::vector<std::string> longer = args;
    longer.emplace_back("--html");
    longer.emplace_back("--unknown");
    // A refusal may also come from the whole line (two outputs on standard
    // output), which more arguments may refuse sooner.
    FUZZ_CHECK(options.verdict == RunOptions::Verdict::refused || same(parse(longer), options),
               "a request for help or the version decides there and then");
  }

  if (options.first_word != nullptr) {
    FUZZ_CHECK(zam::driver::is_config_word(options.first_word) ==
                   starts_with_config_word(options.first_word),
               "CONFIG, /CONFIG and -CONFIG in any case, and nothing else, are the word");
  }
  const char* first_arg = args.empty() ? nullptr : args[0].c_str();
  for (const char gt_version : {'1', '2', '3'}) {
    using zam::driver::Job;
    const Job job = zam::driver::choose_job(true, first_arg, gt_version);
    const bool config = zam::driver::is_config_word(first_arg);
    FUZZ_CHECK(zam::driver::choose_job(false, first_arg, gt_version) == Job::first_run,
               "without a stored configuration the first run comes first");
    FUZZ_CHECK(job == (config              ? Job::editor
                       : gt_version == '1' ? Job::bulletins_1
                       : gt_version == '2' ? Job::bulletins_2
                                           : Job::nothing),
               "the job follows from the first argument and the version");
  }
  return 0;
}
