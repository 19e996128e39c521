#include "driver/run_options.h"

#include <string_view>
#include <utility>

#include "bulletin/bulletin_files.h"
#include "bulletin/rendition_kinds.h"
#include "driver/command_words.h"
#include "platform/console/control_escapes.h"

namespace zam::driver {
namespace {

// The rendition's path that option names, or null when it is no rendition option.
std::string* rendition_path(std::string_view option, bulletin::RenditionPaths& paths) {
  for (const bulletin::RenditionKind& kind : bulletin::rendition_kinds()) {
    if (option == kind.option) {
      return &(paths.*kind.path);
    }
  }
  return nullptr;
}

// Why the renditions asked for cannot all be written, or "": standard
// output takes one output only, and two that ask for it are refused before
// anything is read, rather than the second failing after the first is out.
std::string paths_refusal(const bulletin::RenditionPaths& paths) {
  const bulletin::RenditionKind* on_standard_output = nullptr;
  for (const bulletin::RenditionKind& kind : bulletin::rendition_kinds()) {
    if (paths.*kind.path != bulletin::standard_output_path) {
      continue;
    }
    if (on_standard_output != nullptr) {
      return std::string(on_standard_output->option) + " - and " + std::string(kind.option) +
             " - both ask for standard output; only one output may take it";
    }
    on_standard_output = &kind;
  }
  return "";
}

// A PATH that begins with "-" is far more likely the next option, typed
// after a PATH was forgotten, than a file's name; "./-x" or --opt=-x names
// such a file.
bool can_be_path(std::string_view arg) {
  return !arg.empty() && (arg == "-" || arg.front() != '-');
}

// why quotes the argument refused, which may hold any bytes: escaped, it
// stays one line that cannot drive the terminal it is shown on.
RunOptions refused(RunOptions options, std::string_view why) {
  options.verdict = RunOptions::Verdict::refused;
  options.refusal = platform::escape_controls(why);
  return options;
}

}  // namespace

RunOptions parse_run_options(int argc, const char* const* argv) {
  RunOptions options;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (options_ended) {
      if (options.first_word == nullptr) {
        options.first_word = argv[i];
      }
      continue;
    }
    switch (info_request(argv[i])) {
      case InfoRequest::help:
        options.verdict = RunOptions::Verdict::help;
        return options;
      case InfoRequest::version:
        options.verdict = RunOptions::Verdict::version;
        return options;
      case InfoRequest::none:
        break;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "-q" || arg == "--quiet") {
      options.request.quiet = true;
      continue;
    }
    if (arg == "--dry-run") {
      options.request.dry_run = true;
      continue;
    }
    // -CONFIG is a command word; any other dash is an option, so that a
    // habit from another program (-n, -v, -?) is refused rather than taken
    // for a run that rewrites the bulletins.
    if (!arg.starts_with("-") || arg == "-" || is_config_word(argv[i])) {
      if (options.first_word == nullptr) {
        options.first_word = argv[i];
      }
      continue;
    }
    if (!arg.starts_with("--")) {
      return refused(std::move(options), "unknown option " + std::string(arg));
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (name == "--quiet" || name == "--dry-run" || name == "--help" || name == "--version") {
      return refused(std::move(options), std::string(name) + " takes no value");
    }
    std::string* path = rendition_path(name, options.request.renditions);
    if (path == nullptr) {
      return refused(std::move(options), "unknown option " + std::string(name));
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc && can_be_path(argv[i + 1])) {
      value = argv[++i];
    }
    if (value.empty()) {
      return refused(std::move(options), std::string(name) + " needs a PATH");
    }
    // Taking the last would drop the first without a word.
    if (!path->empty()) {
      return refused(std::move(options), std::string(name) + " given twice (" + *path + " and " +
                                             std::string(value) + "); give it once");
    }
    *path = std::string(value);
  }
  if (std::string why = paths_refusal(options.request.renditions); !why.empty()) {
    return refused(std::move(options), why);
  }
  return options;
}

}  // namespace zam::driver
