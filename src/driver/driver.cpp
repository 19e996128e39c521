#include "driver/driver.h"

#include "bulletin/run_bulletins.h"
#include "config/config_record.h"
#include "config/trailer.h"
#include "driver/command_words.h"
#include "driver/first_run_notice.h"
#include "driver/program_marker.h"
#include "editor/edit_configuration.h"
#include "gt/gt_home.h"
#include "platform/process/process.h"

namespace zam::driver {

void run_program(int argc, char** argv) {
  keep_program_marker();
  platform::install_fatal_signal_handlers();
  platform::init_program_path(argc > 0 ? argv[0] : "");
  gt::locate_gt_home();
  const bool found = config::load_configuration();
  const char* first_arg = argc > 1 ? argv[1] : nullptr;

  switch (choose_job(found, first_arg, config::live_config().gt_version)) {
    case Job::first_run:
      show_first_run_notice();
      editor::edit_configuration();
    case Job::editor:
      editor::edit_configuration();
    case Job::bulletins_1:
      bulletin::run_bulletins(1);
    case Job::bulletins_2:
      bulletin::run_bulletins(2);
    case Job::nothing:
      break;
  }
  // No caller depends on this status; 0 matches "nothing to do".
  platform::end_process(0);
}

}  // namespace zam::driver
