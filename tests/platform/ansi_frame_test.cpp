#include "platform/backend/ansi_frame.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zam::platform {
namespace {

constexpr Cell blank{' ', 0x07};

// A terminal that shows a blank light-grey screen, drawn with that attribute.
struct Shown {
  DamageMap shown;
  TerminalState state;
  Console screen;

  Shown() {
    for (int row = 1; row <= screen_rows; ++row) {
      for (int col = 1; col <= screen_cols; ++col) {
        screen.set_cell(col, row, blank);
      }
    }
    std::vector<ChangedRun> runs;
    shown.changes(screen, screen_rows, screen_cols, runs);
    shown.mark_shown(runs);
    state.attr = 0x07;
  }

  void put(int col, int row, const std::string& text, std::uint8_t attr) {
    for (const char c : text) {
      screen.set_cell(col++, row, Cell{static_cast<std::uint8_t>(c), attr});
    }
  }

  // The bytes of the next frame, the cursor hidden unless given.
  std::string frame(FrameCursor cursor = {},
                    int term_cols = screen_cols,
                    ColourDepth depth = ColourDepth::sixteen) {
    std::vector<ChangedRun> runs;
    shown.changes(screen, screen_rows, screen_cols, runs);
    shown.mark_shown(runs);
    std::string out;
    write_frame(out, runs, cursor, term_cols, depth, state);
    return out;
  }
};

std::string printable(const std::string& bytes) {
  std::ostringstream out;
  for (const char c : bytes) {
    if (c == '\x1B') {
      out << "ESC";
    } else {
      out << c;
    }
  }
  return out.str();
}

TEST(AnsiFrame, OneChangedCell) {
  Shown t;
  t.screen.set_cell(10, 5, Cell{0xDB, 0x1E});  // a full block, yellow on blue
  EXPECT_EQ(printable(t.frame()), printable("\x1B[?25l\x1B[5;10H\x1B[0;93;44m\xE2\x96\x88"));
  // Nothing changed: nothing to send, the cursor already hidden.
  EXPECT_EQ(t.frame(), "");
}

// Within a run the cells follow on without moves; the colours change where
// the attribute does, and only there.  A gap on the row takes a move.
TEST(AnsiFrame, RunAcrossAnAttributeChange) {
  Shown t;
  t.put(3, 2, "ab", 0x07);
  t.put(5, 2, "c\xB3", 0x4F);
  t.put(9, 2, "e", 0x4F);
  EXPECT_EQ(printable(t.frame(FrameCursor{1, 1, true})),
            printable("\x1B[?25l\x1B[2;3Hab\x1B[0;97;41mc\xE2\x94\x82\x1B[2;9He"
                      "\x1B[1;1H\x1B[?25h"));
  // The cursor stays where it is when nothing is drawn.
  t.put(9, 2, "f", 0x4F);
  EXPECT_EQ(printable(t.frame(FrameCursor{1, 1, true})),
            printable("\x1B[?25l\x1B[2;9Hf\x1B[1;1H\x1B[?25h"));
  EXPECT_EQ(t.frame(FrameCursor{1, 1, true}), "");
}

// After the last column the terminal's cursor waits to wrap: the next cell is
// placed afresh, and the last cell of the screen is written like any other.
TEST(AnsiFrame, LastColumnAndLastCellOfTheScreen) {
  Shown t;
  t.put(79, 24, "WX", 0x07);
  t.put(1, 25, "Y", 0x07);
  t.put(80, 25, "Z", 0x07);
  EXPECT_EQ(printable(t.frame()), printable("\x1B[?25l\x1B[24;79HWX\x1B[25;1HY\x1B[25;80HZ"));
}

TEST(AnsiFrame, EightColoursAndMonochrome) {
  struct Case {
    std::uint8_t attr;
    ColourDepth depth;
    const char* sgr;
  };
  const Case cases[] = {
      {0x1E, ColourDepth::sixteen, "\x1B[0;93;44m"},
      {0x1E, ColourDepth::eight, "\x1B[0;1;33;44m"},
      {0x70, ColourDepth::eight, "\x1B[0;30;47m"},
      {0x8F, ColourDepth::eight, "\x1B[0;1;37;40;5m"},
      // Monochrome shows what a monochrome adapter does: bright, underline,
      // reverse, hidden, blink; never a colour.
      {0x1E, ColourDepth::mono, "\x1B[0;1m"},
      {0x01, ColourDepth::mono, "\x1B[0;4m"},
      {0x09, ColourDepth::mono, "\x1B[0;1;4m"},
      {0x70, ColourDepth::mono, "\x1B[0;7m"},
      {0x00, ColourDepth::mono, "\x1B[0;8m"},
      {0x8F, ColourDepth::mono, "\x1B[0;1;5m"},
      {0x47, ColourDepth::mono, "\x1B[0m"},
  };
  for (const Case& c : cases) {
    Shown t;
    t.put(40, 12, "x", c.attr);
    EXPECT_EQ(printable(t.frame(FrameCursor{}, screen_cols, c.depth)),
              printable(std::string("\x1B[?25l\x1B[12;40H") + c.sgr + "x"))
        << static_cast<int>(c.attr) << " depth " << static_cast<int>(c.depth);
  }
}

}  // namespace
}  // namespace zam::platform
