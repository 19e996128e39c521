#include "platform/backend/frame_pacer.h"

#include <gtest/gtest.h>

namespace zam::platform {
namespace {

TEST(FramePacer, FramesAtMostOneInterval) {
  struct Case {
    const char* name;
    long long last_flush_ms;  // -1: never flushed
    bool hurried;
    long long now_ms;
    int lag_ms;
    bool due;
  };
  const Case cases[] = {
      // The first change goes out at once.
      {"first change", -1, false, 5, 0, true},
      // Then one frame an interval.
      {"within interval", 1000, false, 1015, 0, false},
      {"a whole interval", 1000, false, 1016, 0, true},
      // A clock that may lag widens the interval by the lag.
      {"lagging clock, too soon", 1000, false, 1019, 4, false},
      {"lagging clock, in time", 1000, false, 1020, 4, true},
      // After a bell, at once.
      {"hurried", 1000, true, 1001, 0, true},
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    if (c.last_flush_ms >= 0) {
      pacer.flushed(c.last_flush_ms);
    }
    if (c.hurried) {
      pacer.hurry();
    }
    EXPECT_EQ(pacer.due(c.now_ms, c.lag_ms), c.due) << c.name;
  }
}

TEST(FramePacer, AFlushEndsTheHurry) {
  FramePacer pacer;
  pacer.flushed(100);
  pacer.hurry();
  EXPECT_TRUE(pacer.due(101, 0));
  pacer.flushed(101);
  EXPECT_FALSE(pacer.due(102, 0));
}

}  // namespace
}  // namespace zam::platform
