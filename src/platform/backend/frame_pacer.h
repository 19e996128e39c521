// When a frame goes to the device while the console keeps changing: at most once every
// frame_interval_ms, so that a stream of changes (a name for every record a run examines) costs
// a few frames a second rather than one frame a change; and at once after a bell, which must
// not wait.  Pure: the caller reads the clock.
#pragma once

namespace zam::platform {

class FramePacer {
 public:
  // About 60 frames a second.
  static constexpr long long frame_interval_ms = 16;

  // Whether a change seen at now_ms goes out now.  The clock read may lag behind the true time
  // by up to lag_ms; the interval grows by the lag, so that frames stay at least
  // frame_interval_ms apart.
  bool due(long long now_ms, int lag_ms) const {
    return hurried_ || !flushed_ || now_ms - last_flush_ms_ >= frame_interval_ms + lag_ms;
  }
  // The next change goes out at once, whatever the time.
  void hurry() {
    hurried_ = true;
  }
  // A frame went out at now_ms.
  void flushed(long long now_ms) {
    last_flush_ms_ = now_ms;
    flushed_ = true;
    hurried_ = false;
  }

 private:
  long long last_flush_ms_ = 0;
  bool flushed_ = false;
  bool hurried_ = false;
};

}  // namespace zam::platform
