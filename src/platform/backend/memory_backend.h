// A backend that keeps everything in memory: scripted keys, recorded tones,
// waits that only add to a counter.  Used by tests and by the fuzz targets.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace zam::platform {

class MemoryBackend : public Backend {
 public:
  struct Tone {
    int freq_hz = 0;  // 0 for silence
    long at_ms = 0;   // simulated time when it started
  };

  // Key codes handed out by wait_key in order; when they run out wait_key
  // returns nullopt (and the keyboard service ends the process with code 4).
  std::deque<std::uint16_t> keys;
  // Keys reported by key_waiting(); drained before `keys`.
  std::deque<std::uint16_t> typed_ahead;
  std::vector<Tone> tones;
  long elapsed_ms = 0;  // sum of every wait
  int bells = 0;
  int flushes = 0;
  bool shut_down = false;

  void start(Console& console) override;
  void flush() override {
    ++flushes;
  }
  std::optional<std::uint16_t> wait_key() override;
  bool key_waiting() override {
    return !typed_ahead.empty();
  }
  void tone(int freq_hz) override {
    tones.push_back({freq_hz, elapsed_ms});
  }
  void silence() override {
    tones.push_back({0, elapsed_ms});
  }
  void wait_ms(int delay_ms) override {
    elapsed_ms += delay_ms;
  }
  bool suspend(std::string_view) override {
    return false;
  }
  void resume() override {}
  void shutdown() override {
    shut_down = true;
  }
  bool is_terminal() const override {
    return false;
  }

  void console_changed() override {}
  void console_bell() override {
    ++bells;
  }
};

}  // namespace zam::platform
