// The shape of the bulletins' table, from which every width and length the
// two writers draw it with is taken, so that a column is widened in one place.
#pragma once

#include <cstddef>

namespace zam::bulletin {

// A column between two bars: a blank, the text padded to width, and, for
// the short columns, a blank before the next bar.
struct TableColumn {
  int width = 0;
  bool blank_after = false;
  // Its length between the bars.
  constexpr int span() const {
    return 1 + width + (blank_after ? 1 : 0);
  }
};

struct TableGeometry {
  // Blanks left of the frame.
  int margin = 2;
  TableColumn name{27, false};
  TableColumn city{27, false};
  TableColumn first_call{8, true};
  TableColumn calls{3, true};
  // The widest text of the calls column: "%3d" of a 16-bit count, "-32768".
  int widest_calls = 6;
  // Blanks before the ANSI bulletin's shadow row under the table.
  int shadow_indent = 10;

  // Inside the frame's two side bars: the four columns and the three bars
  // between them.
  constexpr int inner_width() const {
    return name.span() + city.span() + first_call.span() + calls.span() + 3;
  }
  // The shadow row runs from its indent to the column of the shadow beside
  // the table, one right of the frame.
  constexpr int shadow_length() const {
    return margin + 1 + inner_width() + 1 + 1 - shadow_indent;
  }
  // The title box is centred over the frame: its indent is this minus half
  // the title's length.
  constexpr int title_centre() const {
    return inner_width() / 2;
  }
};

inline constexpr TableGeometry table_geometry{};

}  // namespace zam::bulletin
