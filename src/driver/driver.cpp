#include "driver/driver.h"

#include <cstdio>
#include <string>

#include "bulletin/run_bulletins.h"
#include "config/config_record.h"
#include "config/trailer.h"
#include "driver/command_words.h"
#include "driver/first_run_notice.h"
#include "driver/program_info.h"
#include "driver/program_marker.h"
#include "editor/edit_configuration.h"
#include "gt/gt_home.h"
#include "platform/backend/backend.h"
#include "platform/process/end_process.h"
#include "platform/process/program_file.h"
#include "platform/process/signals.h"

namespace zam::driver {

namespace {

[[noreturn]] void print_and_end(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  platform::end_process(0);
}

}  // namespace

void run_program(int argc, char** argv) {
  keep_program_marker();
  // Before anything else: no GT file is opened and no screen is started.
  switch (info_request(argc > 1 ? argv[1] : nullptr)) {
    case InfoRequest::help:
      print_and_end(help_text());
    case InfoRequest::version:
      print_and_end(version_text());
    case InfoRequest::none:
      break;
  }
  const char* first_arg = argc > 1 ? argv[1] : nullptr;
  // A run not asked for the editor is a bulletin run, which ends a headless
  // log with its summary; until the run says more, this is it.
  if (!is_config_word(first_arg)) {
    platform::set_run_summary("no bulletins written");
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
      bulletin::run_bulletins(gt::UserFileLayout::layout1, {});
    case Job::bulletins_2:
      bulletin::run_bulletins(gt::UserFileLayout::layout2, {});
    case Job::nothing:
      break;
  }
  // No caller depends on this status; 0 matches "nothing to do".
  platform::end_process(0);
}

}  // namespace zam::driver
