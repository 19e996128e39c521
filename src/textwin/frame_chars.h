// The CP437 frame characters shared by pop-up windows and text windows.
#pragma once

#include <cstdint>

namespace zam::textwin {

// The three characters of one row of a frame H rows high: its left edge, the
// cells between, and its right edge.
struct FrameRow {
  std::uint8_t left = ' ';
  std::uint8_t middle = ' ';
  std::uint8_t right = ' ';
};

// Frame style 1 is a single line, 2 a double line; any other style draws
// blanks in every frame position.  Row r counts from 1.
constexpr FrameRow frame_row(int frame, int r, int height) {
  struct Chars {
    std::uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
  };
  constexpr Chars single_frame{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
  constexpr Chars double_frame{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
  constexpr Chars no_frame{' ', ' ', ' ', ' ', ' ', ' '};
  const Chars& c = frame == 1 ? single_frame : frame == 2 ? double_frame : no_frame;
  if (r == 1) {
    return {c.top_left, c.horizontal, c.top_right};
  }
  if (r == height) {
    return {c.bottom_left, c.horizontal, c.bottom_right};
  }
  return {c.vertical, ' ', c.vertical};
}

}  // namespace zam::textwin
