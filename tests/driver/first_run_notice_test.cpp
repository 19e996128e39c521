// The first-run notice on the memory console: tones, backdrop, the notice
// window with its shadow and texts, and the one key it waits for.
#include "driver/first_run_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "exit_code.h"
#include "memory_console.h"
#include "platform/backend/keys.h"
#include "platform/console/console.h"
#include "screen.h"

namespace zam::driver {
namespace {

namespace key = platform::key;
using platform::console;

constexpr std::uint8_t backdrop = 0x70;  // black on light grey (background 15 & 7)
constexpr std::uint8_t window = 0x4F;    // white on red
constexpr std::uint8_t yellow = 0x4E;    // yellow on red
constexpr std::uint8_t shadow = 0x40;    // black blocks on red

std::string columns(int row, int from, int to) {
  return console().row_text(row).substr(static_cast<std::size_t>(from - 1),
                                        static_cast<std::size_t>(to - from + 1));
}

// The colour of a text of the notice, at its first cell.
struct TextCase {
  int row;
  int col;
  std::uint8_t attr;
};

TEST(FirstRunNotice, DrawsTheNoticeAndTakesOneKey) {
  platform::MemoryBackend& backend = test::use_memory_backend({key::typed(' '), key::enter});
  backend.typed_ahead = {key::enter, key::f10};
  show_first_run_notice();

  // The beep: 300 Hz then 150 Hz, 150 ms each, then silence.
  ASSERT_EQ(backend.tones.size(), 3u);
  EXPECT_EQ(backend.tones[0].freq_hz, 300);
  EXPECT_EQ(backend.tones[1].freq_hz, 150);
  EXPECT_EQ(backend.tones[1].at_ms, 150);
  EXPECT_EQ(backend.tones[2].freq_hz, 0);
  EXPECT_EQ(backend.tones[2].at_ms, 300);

  // Keys typed ahead are gone, and exactly one key was taken.
  EXPECT_TRUE(backend.typed_ahead.empty());
  ASSERT_EQ(backend.keys.size(), 1u);
  EXPECT_EQ(backend.keys.front(), key::enter);
  EXPECT_EQ(console().cursor_shape(), platform::CursorShape::hidden);

  // A single frame round the whole screen, unscrolled; the notice window in a
  // double frame with its texts centred in its 59 columns, and its shadow.
  EXPECT_TRUE(test::Screen::capture().shows(R"(
┌──────────────────────────────────────────────────────────────────────────────┐
│                                                                              │
│                                                                              │
│                                                                              │
│        ╔═══════════════════════════════════════════════════════════╗         │
│        ║                          Zamrite                          ║██       │
│        ║                                                           ║██       │
│        ║                An Error Has Occured Reading               ║██       │
│        ║                 Your Configuration Options                ║██       │
│        ║             Please Press Enter For Config Mode            ║██       │
│        ║                                                           ║██       │
│        ║                                                           ║██       │
│        ╚═══════════════════════════════════════════════════════════╝██       │
│                ███████████████████████████████████████████████████████       │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
└──────────────────────────────────────────────────────────────────────────────┘
)"));

  const std::pair<int, int> backdrop_cells[] = {
      {1, 1},
      {80, 25},
      {5, 20},
      {75, 4},
      // Round the shadow.
      {71, 5},
      {17, 14},
      {73, 10},
      {40, 15},
  };
  for (const auto& [col, row] : backdrop_cells) {
    EXPECT_EQ(console().cell(col, row).attr, backdrop) << col << "," << row;
  }
  const TextCase texts[] = {
      {6, 37, window},  {7, 11, window},  {8, 27, yellow},  {9, 28, yellow},
      {10, 24, yellow}, {11, 11, window}, {12, 11, window},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(console().cell(t.col, t.row).attr, t.attr) << t.col << "," << t.row;
    EXPECT_EQ(console().cell(10, t.row).attr, window) << "frame of row " << t.row;
  }
  // The shadow: columns 71-72 from row 6 to 14, row 14 from column 18 to 72.
  for (int row = 6; row <= 14; ++row) {
    for (int col : {71, 72}) {
      EXPECT_EQ(console().cell(col, row).attr, shadow) << col << "," << row;
    }
  }
  for (int col = 18; col <= 72; ++col) {
    EXPECT_EQ(console().cell(col, 14).attr, shadow) << col << ",14";
  }
}

TEST(FirstRunNotice, KeysTypedAheadDoNotDismissIt) {
  platform::MemoryBackend& backend = test::use_memory_backend({});
  backend.typed_ahead = {key::enter};
  // With no key to come, the wait ends the process (no keyboard).
  EXPECT_EQ(test::exit_code_of(show_first_run_notice), 4)
      << "a key typed ahead dismissed the notice";
  EXPECT_EQ(columns(10, 24, 57), "Please Press Enter For Config Mode");
}

}  // namespace
}  // namespace zam::driver
