/*
 * Keeps a device in step with the console and lends it to child processes. Console changes mark
 * the frame dirty, and the pacer decides whether flush runs at once or the change waits for a
 * later one. flush draws only the cells the damage map reports. The suspended and shut-down flags
 * stop drawing while the device is not ours, so their place relative to flush matters.
 */
#include "platform/backend/interactive_backend.h"

#include <algorithm>

#include "platform/process/clock.h"

namespace zam::platform {

void InteractiveBackend::begin(Console& console) {
  console_ = &console;
  take_device();
  measure_device();
  invalidate();
  console.set_observer(this);
  flush();
}

void InteractiveBackend::invalidate() {
  damage_.forget();
  dirty_ = true;
  device_invalidated();
}

void InteractiveBackend::set_device_size(int cols, int rows) {
  device_cols_ = cols;
  device_rows_ = rows;
}

void InteractiveBackend::flush() {
  if (console_ == nullptr || suspended_ || shut_down_) {
    return;
  }
  // Runs before the dirty test and the size reads below, so a resize handled here counts for this
  // very frame.
  before_frame();
  // The clock that paces the frames is read on every console change: a bulletin run makes one
  // for each record it examines, so it must cost next to nothing, which the coarse clock does.
  pacer_.flushed(coarse_monotonic_ms());
  if (!dirty_ && !bell_pending_) {
    return;
  }
  dirty_ = false;
  const bool bell = bell_pending_;
  bell_pending_ = false;
  if (!frame_fits()) {
    show_without_frame(bell);
    return;
  }
  // Only cells that both the device and the screen have are compared and drawn.
  const int rows = std::min(device_rows_, screen_rows);
  const int cols = std::min(device_cols_, screen_cols);
  damage_.changes(*console_, rows, cols, runs_);
  damage_.mark_shown(runs_);
  FrameCursor cursor;
  cursor.col = console_->screen_cursor_col();
  cursor.row = console_->screen_cursor_row();
  // A cursor beyond the part that is drawn is hidden rather than placed outside it.
  cursor.visible =
      console_->cursor_shape() == CursorShape::normal && cursor.col <= cols && cursor.row <= rows;
  draw(runs_, cursor, bell);
}

void InteractiveBackend::console_changed() {
  dirty_ = true;
  if (pacer_.due(coarse_monotonic_ms(), coarse_lag_ms())) {
    flush();
  }
}

void InteractiveBackend::console_bell() {
  bell_pending_ = true;
  // Nothing is drawn here: the bell goes out with the next console change, or with an explicit
  // flush if that comes first.
  pacer_.hurry();
}

std::optional<std::uint16_t> InteractiveBackend::wait_key() {
  while (next_key_ >= keys_.size()) {
    keys_.clear();
    next_key_ = 0;
    if (input_ended_) {
      return std::nullopt;
    }
    flush();
    // Keys delivered by the read that reports the end are still handed out, since the loop looks
    // at keys_ before input_ended_.
    if (!read_keys(true, keys_)) {
      input_ended_ = true;
    }
  }
  return keys_[next_key_++];
}

bool InteractiveBackend::key_waiting() {
  if (next_key_ < keys_.size()) {
    return true;
  }
  keys_.clear();
  next_key_ = 0;
  if (!input_ended_ && !read_keys(false, keys_)) {
    input_ended_ = true;
  }
  return !keys_.empty() || key_on_its_way();
}

bool InteractiveBackend::suspend(std::string_view first_line) {
  if (suspended_ || shut_down_) {
    return false;
  }
  flush();
  give_device_back();
  // Set after the flush above, which would otherwise return without drawing; resume clears it
  // before its own flush for the same reason.
  suspended_ = true;
  clear_for_child(first_line);
  return true;
}

void InteractiveBackend::resume() {
  if (!suspended_) {
    return;
  }
  suspended_ = false;
  take_device();
  measure_device();
  invalidate();
  flush();
}

void InteractiveBackend::shutdown() {
  if (shut_down_ || console_ == nullptr) {
    return;
  }
  if (!suspended_) {
    before_last_frame();
    flush();
  }
  // Set only after the last flush, which it would block. While suspended no last frame is drawn,
  // as the child has the device.
  shut_down_ = true;
  give_device_back();
  release_device();
  console_->set_observer(nullptr);
}

}  // namespace zam::platform
