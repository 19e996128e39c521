// The backend without a terminal (cron, CI, scripts): the screen lives in
// memory and is written out as text when the process ends; keys are read from
// standard input.
#pragma once

#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/key_parser.h"

namespace zam::platform {

// The screen as plain UTF-8 text: one line per row, each ended by "\n", with
// trailing blanks cut and trailing empty rows dropped (a blank screen gives "").
std::string final_screen_text(const Console& console);

class HeadlessBackend : public Backend {
 public:
  // Keys come from input_fd; the final screen goes to output_fd.
  explicit HeadlessBackend(int input_fd = 0, int output_fd = 1);

  // Video mode 7 when NO_COLOR is set (and not empty), else 3.
  void start(Console& console) override;
  void flush() override {}
  // The next key from the input; nullopt once the input has ended.
  std::optional<std::uint16_t> wait_key() override;
  // Always false: keys on standard input are a script for the screens that
  // follow, not keys typed ahead.
  bool key_waiting() override {
    return false;
  }
  void tone(int) override {}
  void silence() override {}
  void wait_ms(int delay_ms) override;
  bool suspend(std::string_view) override {
    return false;
  }
  void resume() override {}
  // Writes final_screen_text to the output, unless final_screen_written()
  // says not to.
  void shutdown() override;
  bool is_terminal() const override {
    return false;
  }

  void console_changed() override {}
  void console_bell() override {}

 private:
  int input_fd_ = 0;
  int output_fd_ = 1;
  Console* console_ = nullptr;
  KeyParser parser_{KeyParser::EscapeMode::lone};
  std::vector<std::uint16_t> keys_;
  std::size_t next_key_ = 0;
  bool input_ended_ = false;
};

}  // namespace zam::platform
