// Keys typed ahead are discarded before a screen waits for its first key.
#include "driver/drain_keyboard.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/memory_backend.h"

namespace zam::driver {
namespace {

TEST(DrainKeyboard, DiscardsEverythingWaitingAndNothingElse) {
  platform::MemoryBackend& backend = platform::use_memory_backend({0x1C0D});
  // A letter, a function key (two codes when read a character at a time) and ESC.
  backend.typed_ahead = {0x1E61, 0x3B00, 0x011B};
  drain_keyboard();
  EXPECT_TRUE(backend.typed_ahead.empty());
  EXPECT_FALSE(platform::key_waiting());
  EXPECT_EQ(platform::wait_key(), 0x1C0D) << "the key pressed later is still there";
}

TEST(DrainKeyboard, ReturnsAtOnceWhenNothingWaits) {
  platform::MemoryBackend& backend = platform::use_memory_backend({0x1C0D});
  drain_keyboard();
  EXPECT_EQ(backend.keys.size(), 1u);
}

}  // namespace
}  // namespace zam::driver
