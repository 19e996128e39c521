// A golden board (golden_cases.h) for a run inside the test process: the
// console in memory, the clock pinned, the user file in C:\GT, the bulletins
// in C:\BBS and C:\WEB for the renditions.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "board.h"
#include "bulletin/run_bulletins.h"
#include "child_process.h"
#include "config/config_record.h"
#include "exit_code.h"
#include "fake_clock.h"
#include "golden_cases.h"
#include "gt/gt_home.h"
#include "memory_console.h"
#include "platform/process/environment.h"

namespace zam::test {

inline std::string fixture(const std::string& name) {
  return std::string(ZAM_TEST_DATA_DIR) + "/" + name;
}

struct RunOutcome {
  int exit_code = -1;
  std::string err;
  std::string out;
};

class RenditionBoard : public BoardTree {
 public:
  explicit RenditionBoard(const GoldenCase& golden)
      : BoardTree(golden.layout), today_(golden.today) {
    make_dirs(path("BBS"));
    make_dirs(path("WEB"));
    write_file(user_file_path(), read_file(fixture(golden.user_file())));
    write_file(gt_cnf(), "");
    platform::set_env("ZAM_DRIVE_C", drive_c());
    platform::set_env("GTPATH", "C:\\GT");
    gt::locate_gt_home();
    record_ = config::default_config();
    config::set_field_text(record_.ascii_path, "C:\\BBS\\NEW.ASC");
    config::set_field_text(record_.ansi_path, "C:\\BBS\\NEW.ANS");
    record_.gt_version = golden.layout == 2 ? '2' : '1';
    golden.settings(record_);
  }
  ~RenditionBoard() {
    platform::set_env("GTPATH", std::nullopt);
    platform::set_env("ZAM_DRIVE_C", std::nullopt);
  }

  config::ConfigRecord& record() {
    return record_;
  }

  // Runs with the console in memory, standard output and error captured.
  RunOutcome run(const bulletin::RunRequest& request) {
    FakeClock clock(today_);
    config::live_config() = record_;
    use_memory_backend();
    RunOutcome outcome;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    outcome.exit_code =
        exit_code_of([&] {
          bulletin::run_bulletins(
              layout() == 2 ? gt::UserFileLayout::layout2 : gt::UserFileLayout::layout1, request);
        }).value_or(-1);
    outcome.out = testing::internal::GetCapturedStdout();
    outcome.err = testing::internal::GetCapturedStderr();
    return outcome;
  }

 private:
  platform::LocalDate today_;
  config::ConfigRecord record_;
};

}  // namespace zam::test
