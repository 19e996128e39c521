#include "platform/backend/ansi_frame.h"

#include "platform/console/cp437.h"

namespace zam::platform {

namespace {

// PC colour order (blue first) to ANSI order (red first).
constexpr int ansi_digit[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_move(std::string& out, int row, int col) {
  out += "\x1B[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

}  // namespace

void append_sgr(std::string& out, std::uint8_t attr, ColourDepth depth) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  const bool blink = (attr & 0x80) != 0;
  out += "\x1B[0";
  if (depth == ColourDepth::mono) {
    // What a monochrome adapter shows: intensity, underline, reverse, blank.
    if ((attr & 0x08) != 0) {
      out += ";1";
    }
    if ((attr & 0x77) == 0x01) {
      out += ";4";
    } else if ((attr & 0x70) == 0x70) {
      out += ";7";
    } else if ((attr & 0x77) == 0x00) {
      out += ";8";
    }
  } else {
    if (fg >= 8 && depth == ColourDepth::eight) {
      out += ";1;3";
    } else {
      out += fg >= 8 ? ";9" : ";3";
    }
    out += static_cast<char>('0' + ansi_digit[fg & 7]);
    out += ";4";
    out += static_cast<char>('0' + ansi_digit[bg]);
  }
  if (blink) {
    out += ";5";
  }
  out += 'm';
}

void write_frame(std::string& out,
                 const std::vector<ChangedRun>& runs,
                 const FrameCursor& cursor,
                 int term_cols,
                 ColourDepth depth,
                 TerminalState& state) {
  int at_col = -1;  // where the terminal's cursor is, when known
  int at_row = -1;
  bool hid_cursor = false;
  for (const ChangedRun& run : runs) {
    int col = run.col;
    for (const Cell& cell : run.cells) {
      if (!hid_cursor) {
        // Keeps the cursor from flickering across the screen while drawing.
        out += "\x1B[?25l";
        state.cursor_visible = 0;
        hid_cursor = true;
      }
      if (at_row != run.row || at_col != col) {
        append_move(out, run.row, col);
      }
      if (state.attr != cell.attr) {
        append_sgr(out, cell.attr, depth);
        state.attr = cell.attr;
      }
      append_cp437_glyph(out, cell.ch);
      // In the terminal's last column the cursor waits to wrap: position afresh.
      at_row = run.row;
      at_col = col < term_cols ? col + 1 : -1;
      ++col;
    }
  }

  if (cursor.visible) {
    if (hid_cursor || cursor.col != state.cursor_col || cursor.row != state.cursor_row) {
      append_move(out, cursor.row, cursor.col);
      state.cursor_col = cursor.col;
      state.cursor_row = cursor.row;
    }
    if (state.cursor_visible != 1) {
      out += "\x1B[?25h";
      state.cursor_visible = 1;
    }
  } else if (state.cursor_visible != 0) {
    out += "\x1B[?25l";
    state.cursor_visible = 0;
  }
  if (hid_cursor && !cursor.visible) {
    state.cursor_col = -1;
  }
}

}  // namespace zam::platform
