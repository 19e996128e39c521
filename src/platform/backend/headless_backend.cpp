/*
 * Runs the console without a device: keys come from a descriptor through the key parser, and the
 * screen is turned into text once, at shutdown. start must come first, as it sets the console that
 * shutdown reads. wait_key hands out keys already parsed before it reads again.
 */
#include "platform/backend/headless_backend.h"

#include <cstdio>

#include "platform/backend/headless_io.h"
#include "platform/console/cp437.h"
#include "platform/process/clock.h"
#include "platform/process/environment.h"

namespace zam::platform {

namespace {

bool is_blank(std::uint8_t ch) {
  return ch == ' ' || ch == 0x00;
}

}  // namespace

std::string final_screen_text(const Console& console) {
  std::string text;
  std::size_t kept = 0;  // length of text up to the last row that was not empty
  for (int row = 1; row <= screen_rows; ++row) {
    // On a blank row last falls to 0, so the row adds only its newline and kept stays where it
    // was.
    int last = screen_cols;
    while (last >= 1 && is_blank(console.cell(last, row).ch)) {
      --last;
    }
    for (int col = 1; col <= last; ++col) {
      append_cp437_glyph(text, console.cell(col, row).ch);
    }
    text += '\n';
    if (last >= 1) {
      kept = text.size();
    }
  }
  // With text on rows 1 and 3 only, kept ends after row 3: the empty row 2 stays and the rows
  // below are cut.
  text.resize(kept);
  return text;
}

HeadlessBackend::HeadlessBackend(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd) {}

void HeadlessBackend::start(Console& console) {
  console_ = &console;
  prepare_input(input_fd_);
  console.set_observer(this);
  console.set_video_mode(no_color_requested() ? video_mode_mono : video_mode_colour);
}

std::optional<std::uint16_t> HeadlessBackend::wait_key() {
  while (next_key_ >= keys_.size()) {
    keys_.clear();
    next_key_ = 0;
    if (input_ended_) {
      return std::nullopt;
    }
    char buffer[256];
    const long n = read_input(input_fd_, buffer, sizeof buffer);
    // An error ends the input just as its end does. The loop goes round once more, so a key made
    // from leftover bytes is returned before nullopt.
    if (n <= 0) {
      input_ended_ = true;
      parser_.resolve_pending(keys_);
      continue;
    }
    parser_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), keys_);
    // A pipe has no timing: what did not come with the ESC is not part of it.
    if (parser_.has_pending() && !input_ready(input_fd_)) {
      parser_.resolve_pending(keys_);
    }
  }
  return keys_[next_key_++];
}

void HeadlessBackend::wait_ms(int delay_ms) {
  sleep_ms(delay_ms);
}

void HeadlessBackend::shutdown() {
  if (console_ == nullptr || !final_screen_written()) {
    return;
  }
  std::fflush(stdout);
  write_output(output_fd_, final_screen_text(*console_));
}

}  // namespace zam::platform
