#include "driver/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "bulletin/rendition_kinds.h"
#include "bulletin/run_bulletins.h"
#include "bulletin/run_report.h"
#include "config/config_record.h"
#include "config/program_marker.h"
#include "config/record_text.h"
#include "config/trailer.h"
#include "driver/command_words.h"
#include "driver/first_run_notice.h"
#include "driver/program_info.h"
#include "driver/run_options.h"
#include "editor/edit_configuration.h"
#include "gt/gt_home.h"
#include "platform/backend/backend.h"
#include "platform/backend/end_process.h"
#include "platform/files/program_file.h"
#include "platform/process/exit_codes.h"
#include "platform/process/raised_privileges.h"
#include "platform/process/signals.h"
#include "platform/process/standard_descriptors.h"

namespace zam::driver {

namespace {

// A usage or version that did not arrive must not look like one that did.
[[noreturn]] void print_and_end(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    platform::defer_error_message(std::string("standard output: ") + std::strerror(errno));
    platform::end_process(exit_code::usage);
  }
  platform::end_process(exit_code::done);
}

// Nothing is read or written: the refusal and the usage go to standard error.
[[noreturn]] void refuse(const std::string& why) {
  platform::defer_error_message(why);
  const std::string usage = usage_text();
  std::string_view rest(usage);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    platform::defer_error_message(std::string(rest.substr(0, end)));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  platform::defer_error_message("see zam --help for the options");
  platform::end_process(exit_code::usage);
}

// Set-id, zam would let its caller's environment choose what it writes with
// the raised ids (GTPATH, ZAM_DRIVE_*) and what the D key runs (COMSPEC).
// No part of it can be trusted and none can be done without, so it refuses.
[[noreturn]] void refuse_raised_privileges() {
  platform::defer_error_message(
      "zam: refusing to run set-user-ID or set-group-ID: the caller's environment (GTPATH, "
      "ZAM_DRIVE_*, COMSPEC) would choose the files written and the shell run with the raised "
      "ids. Remove the bit (chmod ug-s); to let other users write the bulletins, give them a "
      "group-writable bulletin folder, or have root run zam from a wrapper with a fixed "
      "environment.");
  platform::end_process(exit_code::raised_privileges);
}

}  // namespace

void run_program(int argc, char** argv) {
  platform::open_closed_standard_descriptors();
  config::keep_program_marker();
  // What a save left aside goes at every start, whatever was asked.
  platform::remove_old_program_images();
  // Before anything else: no GT file is opened and no screen is started.
  const RunOptions options = parse_run_options(argc, argv);
  switch (options.verdict) {
    case RunOptions::Verdict::help:
      print_and_end(help_text());
    case RunOptions::Verdict::version:
      print_and_end(version_text());
    case RunOptions::Verdict::refused:
      refuse(options.refusal);
    case RunOptions::Verdict::run:
      break;
  }
  // Refused before anything is read, so that the run does not write the
  // bulletins and then leave the rendition out.
  for (const bulletin::RenditionKind& kind : bulletin::rendition_kinds()) {
    if (!(options.request.renditions.*kind.path).empty() && kind.supported != nullptr &&
        !kind.supported()) {
      platform::defer_error_message(std::string(kind.option) + ": " +
                                    std::string(kind.unsupported) + "; nothing written");
      platform::end_process(exit_code::usage);
    }
  }
  if (platform::started_with_raised_privileges()) {
    refuse_raised_privileges();
  }
  // Quiet from here on, so that a run that ends early keeps the cron log
  // to its lines on standard error as well.
  if (options.request.quiet) {
    platform::set_final_screen_written(false);
  }
  const char* first_arg = options.first_word;
  // A run not asked for the editor is a bulletin run, which ends a headless
  // log with its summary; until the run says more, this is it.
  if (!is_config_word(first_arg)) {
    bulletin::set_run_summary("no bulletins written");
  }
  platform::install_fatal_signal_handlers();
  platform::init_program_path(argc > 0 ? argv[0] : "");
  gt::locate_gt_home();
  const bool found = config::load_configuration();

  const Job job = choose_job(found, first_arg, config::live_config().gt_version);
  if (job == Job::first_run || job == Job::editor) {
    platform::set_console_use(platform::ConsoleUse::editor);
  }
  switch (job) {
    case Job::first_run:
      show_first_run_notice();
      editor::edit_configuration();
    case Job::editor:
      editor::edit_configuration();
    case Job::bulletins_1:
      bulletin::run_bulletins(gt::UserFileLayout::layout1, options.request);
    case Job::bulletins_2:
      bulletin::run_bulletins(gt::UserFileLayout::layout2, options.request);
    case Job::nothing:
      // One corrupted byte names no user file: said, with a code of its own,
      // rather than a silent success that leaves stale bulletins for weeks.
      platform::defer_error_message(
          config::unknown_gt_version(config::live_config(), platform::program_path()));
      bulletin::set_run_summary("no bulletins written: the stored gt_version is neither 1 nor 2");
      break;
  }
  platform::end_process(exit_code::unknown_gt_version);
}

}  // namespace zam::driver
