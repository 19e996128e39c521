// The first-run notice on the memory console: tones, backdrop, the notice
// window with its shadow and texts, and the one key it waits for.
#include "driver/first_run_notice.h"

#include <gtest/gtest.h>

#include <string>

#include "exit_code.h"
#include "platform/backend/keys.h"
#include "platform/backend/memory_backend.h"
#include "platform/console/console.h"

namespace zam::driver {
namespace {

namespace key = platform::key;
using platform::Cell;
using platform::console;

constexpr std::uint8_t backdrop = 0x70;  // black on light grey (background 15 & 7)
constexpr std::uint8_t window = 0x4F;    // white on red
constexpr std::uint8_t yellow = 0x4E;    // yellow on red
constexpr std::uint8_t shadow = 0x40;    // black blocks on red

// The notice window's row between its side frames (columns 11 to 69), with
// text starting at screen column `col`.
std::string interior(const std::string& text, int col) {
  std::string row(59, ' ');
  row.replace(static_cast<std::size_t>(col - 11), text.size(), text);
  return "\xBA" + row + "\xBA";
}

std::string columns(int row, int from, int to) {
  return console().row_text(row).substr(static_cast<std::size_t>(from - 1),
                                        static_cast<std::size_t>(to - from + 1));
}

struct TextCase {
  int row;
  std::string text;
  int col;
  std::uint8_t attr;
};

TEST(FirstRunNotice, DrawsTheNoticeAndTakesOneKey) {
  platform::MemoryBackend& backend = platform::use_memory_backend({key::typed(' '), key::enter});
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

  // Backdrop: a single frame round the whole screen, unscrolled.
  EXPECT_EQ(console().row_text(1), "\xDA" + std::string(78, '\xC4') + "\xBF");
  EXPECT_EQ(console().row_text(25), "\xC0" + std::string(78, '\xC4') + "\xD9");
  EXPECT_EQ(console().row_text(3), "\xB3" + std::string(78, ' ') + "\xB3");
  const std::pair<int, int> backdrop_cells[] = {
      { 1,  1},
      {80, 25},
      { 5, 20},
      {75,  4}
  };
  for (const auto& [col, row] : backdrop_cells) {
    EXPECT_EQ(console().cell(col, row).attr, backdrop) << col << "," << row;
  }

  // The notice window, double frame, texts centred in its 59 columns.
  EXPECT_EQ(columns(5, 10, 70), "\xC9" + std::string(59, '\xCD') + "\xBB");
  EXPECT_EQ(columns(13, 10, 70), "\xC8" + std::string(59, '\xCD') + "\xBC");
  const TextCase texts[] = {
      { 6,                            "Zamrite", 37, window},
      { 7,                                   "", 11, window},
      { 8,       "An Error Has Occured Reading", 27, yellow},
      { 9,         "Your Configuration Options", 28, yellow},
      {10, "Please Press Enter For Config Mode", 24, yellow},
      {11,                                   "", 11, window},
      {12,                                   "", 11, window},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(columns(t.row, 10, 70), interior(t.text, t.col));
    EXPECT_EQ(console().cell(t.col, t.row).attr, t.attr);
    EXPECT_EQ(console().cell(10, t.row).attr, window) << "frame";
  }

  // The shadow: columns 71-72 from row 6 to 14, row 14 from column 18 to 72.
  for (int row = 6; row <= 14; ++row) {
    for (int col : {71, 72}) {
      EXPECT_EQ(console().cell(col, row), (Cell{0xDB, shadow})) << col << "," << row;
    }
  }
  for (int col = 18; col <= 72; ++col) {
    EXPECT_EQ(console().cell(col, 14), (Cell{0xDB, shadow})) << col << ",14";
  }
  EXPECT_EQ(console().cell(71, 5), (Cell{' ', backdrop}));
  EXPECT_EQ(console().cell(17, 14), (Cell{' ', backdrop}));
  EXPECT_EQ(console().cell(73, 10), (Cell{' ', backdrop}));
  EXPECT_EQ(console().cell(40, 15), (Cell{' ', backdrop}));
}

TEST(FirstRunNotice, KeysTypedAheadDoNotDismissIt) {
  platform::MemoryBackend& backend = platform::use_memory_backend({});
  backend.typed_ahead = {key::enter};
  // With no key to come, the wait ends the process (no keyboard).
  EXPECT_EQ(test::exit_code_of(show_first_run_notice), 4)
      << "a key typed ahead dismissed the notice";
  EXPECT_EQ(columns(10, 24, 57), "Please Press Enter For Config Mode");
}

}  // namespace
}  // namespace zam::driver
