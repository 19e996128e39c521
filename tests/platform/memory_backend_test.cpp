/*
 * Checks the backend that keeps everything in memory, along with process-wide helpers for ending
 * the program and finding its path. Calls such as sound() and delay() go to the current backend,
 * whose records the tests then read. use_memory_backend() installs a new backend and resets the
 * console, so it comes first in tests that need either.
 */
#include "platform/backend/memory_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "exit_code.h"
#include "memory_console.h"
#include "platform/backend/end_process.h"
#include "platform/backend/speaker.h"
#include "platform/files/program_file.h"

namespace zam::platform {
namespace {

using test::use_memory_backend;

// The window, colour and text are all changed first, so that each reset is really seen.
TEST(MemoryBackend, StartsFromAFreshConsole) {
  use_memory_backend();
  console().set_window(10, 10, 20, 20);
  console().set_attribute(0x4F);
  console().put_text("left over");
  MemoryBackend& fresh = use_memory_backend();
  EXPECT_EQ(console().window(), Rect{});
  EXPECT_EQ(console().attribute(), 0x07);
  EXPECT_EQ(console().cell(10, 10), Cell{});
  EXPECT_TRUE(backend_started());
  EXPECT_EQ(&backend(), &fresh);
}

// Each tone is stamped with the sum of the delays before it: 0, 150, then 150 + 50 = 200.
// nosound() is recorded as a tone of 0 Hz, and bells are counted apart from tones.
TEST(MemoryBackend, RecordsTonesWaitsAndBells) {
  MemoryBackend& mem = use_memory_backend();
  sound(1000);
  delay(150);
  sound(500);
  delay(50);
  nosound();
  console().put_text("\a\a");
  ASSERT_EQ(mem.tones.size(), 3u);
  EXPECT_EQ(mem.tones[0].freq_hz, 1000);
  EXPECT_EQ(mem.tones[0].at_ms, 0);
  EXPECT_EQ(mem.tones[1].freq_hz, 500);
  EXPECT_EQ(mem.tones[1].at_ms, 150);
  EXPECT_EQ(mem.tones[2].freq_hz, 0);
  EXPECT_EQ(mem.tones[2].at_ms, 200);
  EXPECT_EQ(mem.elapsed_ms, 200);
  EXPECT_EQ(mem.bells, 2);
}

// The deferred lines come out in the order they were added, and the prefix is added only to a line
// that lacks it.
TEST(EndProcess, ShutsDownThenWritesTheDeferredLines) {
  MemoryBackend& mem = use_memory_backend();
  defer_error_message("first: No such file or directory");
  defer_error_message("zam: second");  // the program's name once, not twice
  testing::internal::CaptureStderr();
  EXPECT_EQ(test::exit_code_of([] { end_process(3); }), 3);
  EXPECT_TRUE(mem.shut_down);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zam: first: No such file or directory\nzam: second\n");
}

TEST(ProgramPath, ResolvedOnceFromProc) {
  char exe[4096];
  // readlink() does not end the text with a NUL, so the returned length must be used to build the
  // string.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  // The argument is a path that must lose to the one read from /proc.
  init_program_path("/not/this/one");
  EXPECT_EQ(program_path(), std::string(exe, static_cast<std::size_t>(n)));
  // Later calls keep the first answer.
  init_program_path("/not/this/either");
  EXPECT_EQ(program_path(), std::string(exe, static_cast<std::size_t>(n)));
  // Unlike init_program_path(), this replaces an answer already given, and the new path stays for
  // the rest of the process.
  set_program_path("/tmp/other/zam");
  EXPECT_EQ(program_path(), "/tmp/other/zam");
}

}  // namespace
}  // namespace zam::platform
