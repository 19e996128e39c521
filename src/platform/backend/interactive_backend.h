// What the backends that draw on a real device (the terminal, the Windows console) share: the
// frame kept in step with the console through one damage map and one pacer, the keys read ahead
// of the program, and the device lent to a child process and taken back.  A backend built on it
// says only how its device reads keys, writes changed cells and is set up and given back.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/damage_map.h"
#include "platform/backend/frame_pacer.h"

namespace zam::platform {

class InteractiveBackend : public Backend {
 public:
  // Draws what changed since the last frame: nothing while the device is lent to a child or
  // after shutdown.
  void flush() final;
  // Flushes, then reads keys until one comes; nullopt when none can come any more.
  std::optional<std::uint16_t> wait_key() final;
  bool key_waiting() final;
  // Lends the device to a child: the frame flushed, the device given back and cleared for it.
  // False when it is lent already or the backend is shut down.
  bool suspend(std::string_view first_line) final;
  // Takes the device back, measures it afresh and redraws the whole frame.
  void resume() final;
  // The last frame, then the device given back as it was; once.
  void shutdown() final;
  bool is_terminal() const final {
    return true;
  }

  void console_changed() final;
  void console_bell() final;

 protected:
  // For start(): with the device's own state set up, takes the device, measures it, and draws
  // the first frame of console, which it observes from then on.
  void begin(Console& console);
  // Everything on the device must be drawn afresh.
  void invalidate();
  // The device's size in cells, as measure_device found it.
  void set_device_size(int cols, int rows);
  int device_cols() const {
    return device_cols_;
  }
  int device_rows() const {
    return device_rows_;
  }
  // A bell goes out with the next frame.
  void queue_bell() {
    bell_pending_ = true;
  }
  void mark_dirty() {
    dirty_ = true;
  }

  // Raw keys, no echo, the program's modes.
  virtual void take_device() = 0;
  // The device's modes as they were before take_device; does nothing when they are back.
  virtual void give_device_back() = 0;
  // Called once at shutdown, after give_device_back: handlers and hooks removed.
  virtual void release_device() {}
  // The device cleared for a child, with first_line at its top where the device shows one.
  virtual void clear_for_child(std::string_view first_line) = 0;
  // Reads the device's size; calls set_device_size.
  virtual void measure_device() = 0;
  // What invalidate means for the device beyond forgetting what it shows.
  virtual void device_invalidated() {}
  // Reads the keys that have come into keys.  With wait, waits until something comes (on a
  // terminal, a lone ESC counts once the ESC timeout has passed); without, takes only what has
  // come.  False when the device has gone and no key can ever come.
  virtual bool read_keys(bool wait, std::vector<std::uint16_t>& keys) = 0;
  // Whether a key has begun to arrive without being whole yet.
  virtual bool key_on_its_way() const {
    return false;
  }
  // Work to do before each frame, such as a resize that a signal reported.
  virtual void before_frame() {}
  // The shutdown's last frame is next.
  virtual void before_last_frame() {}
  // Whether the frame can be drawn on the device now; when not, show_without_frame is called
  // in its place.
  virtual bool frame_fits() const {
    return true;
  }
  virtual void show_without_frame(bool bell) {
    static_cast<void>(bell);
  }
  // Writes the runs that changed, places the cursor and rings a bell if one is due.
  virtual void draw(const std::vector<ChangedRun>& runs, const FrameCursor& cursor, bool bell) = 0;

 private:
  Console* console_ = nullptr;
  DamageMap damage_;
  FramePacer pacer_;
  std::vector<ChangedRun> runs_;  // of the frame being drawn
  int device_cols_ = screen_cols;
  int device_rows_ = screen_rows;
  bool dirty_ = true;
  bool bell_pending_ = false;

  std::vector<std::uint16_t> keys_;
  std::size_t next_key_ = 0;
  bool input_ended_ = false;

  bool suspended_ = false;
  bool shut_down_ = false;
};

}  // namespace zam::platform
