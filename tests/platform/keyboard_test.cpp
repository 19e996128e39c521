/*
 * Checks read_char, wait_key, key_waiting and drain_keyboard against a backend held in memory. The
 * keys given to use_memory_backend arrive only when waited for, while typed_ahead holds keys
 * already pressed. An extended key takes two read_char calls, so a scan code can be owed between
 * them, and several tests check who sees it.
 */
#include "platform/backend/keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "exit_code.h"
#include "memory_console.h"

namespace zam::platform {
namespace {

using test::use_memory_backend;

TEST(ReadChar, ExtendedKeysGiveZeroThenTheScanCode) {
  use_memory_backend({key::typed('a'), key::up, key::esc, key::f1, key::enter});
  const int expected[] = {'a', 0, 0x48, 27, 0, 0x3B, 13};
  for (const int e : expected) {
    EXPECT_EQ(read_char(), e);
  }
}

TEST(ReadChar, AFreshBackendForgetsTheOwedScanCode) {
  use_memory_backend({key::left});
  // Reads only the first half of the left key, so its scan code is still owed when the backend is
  // replaced.
  EXPECT_EQ(read_char(), 0);
  use_memory_backend({key::typed('s')});
  EXPECT_EQ(read_char(), 's');
}

TEST(WaitKey, TypedAheadFirstThenTheScript) {
  MemoryBackend& keys = use_memory_backend({key::enter});
  keys.typed_ahead = {key::esc};
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(wait_key(), key::esc);
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(wait_key(), key::enter);
}

TEST(WaitKey, NoMoreKeysEndsTheProcessWithCodeFour) {
  MemoryBackend& keys = use_memory_backend({});
  testing::internal::CaptureStderr();
  // The capture has to start before this call, because wait_key() prints its message on the way
  // out.
  EXPECT_EQ(test::exit_code_of([] { wait_key(); }), 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zam: no keyboard: the configuration editor needs a terminal, or keys on standard "
            "input\n");
  EXPECT_TRUE(keys.shut_down);
}

TEST(DrainKeyboard, DiscardsEverythingWaitingAndNothingElse) {
  // Letters, function and cursor keys (two codes when read a character at a
  // time) and ESC; a two-code key last leaves nothing of itself behind.
  const std::vector<std::uint16_t> typed[] = {
      {key::typed('a'), key::f1, key::esc},
      {key::up},
      {key::typed('a'), key::shift_f(6)},
  };
  for (const auto& keys : typed) {
    MemoryBackend& backend = use_memory_backend({key::enter});
    backend.typed_ahead = {keys.begin(), keys.end()};
    drain_keyboard();
    EXPECT_TRUE(backend.typed_ahead.empty());
    EXPECT_FALSE(key_waiting());
    // The 13 is the scripted Enter, which draining must not take. A scan code still owed by
    // shift_f(6) would come out here instead.
    EXPECT_EQ(read_char(), 13) << "the key pressed later comes next, after " << keys.size();
  }
}

TEST(KeyWaiting, TheScanCodeReadCharOwesIsWaiting) {
  use_memory_backend({key::up, key::enter});
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(read_char(), 0);
  // The scripted Enter does not count as waiting, so this is true only because of the owed 0x48.
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(read_char(), 0x48);
  EXPECT_FALSE(key_waiting());
}

TEST(DrainKeyboard, ReturnsAtOnceWhenNothingWaits) {
  MemoryBackend& backend = use_memory_backend({key::enter});
  drain_keyboard();
  // A drain that waited for a key without asking first would have used up the Enter.
  EXPECT_EQ(backend.keys.size(), 1u);
}

}  // namespace
}  // namespace zam::platform
