// The bulletin interpreter held to a slow model of the terminal that its
// header describes, cell by cell: a byte at a time through a state machine
// of its own, no fast paths, every painted cell kept in a map.  A fault that
// leaves the grid well formed (an erase one column short, a wrap a glyph
// early, a colour pair read in the wrong order) shows only here.  The rows
// given a block at a time must join to the same grid.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/renditions/ansi_interpreter.h"
#include "bulletin/renditions/cell_grid.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

namespace {

using zam::bulletin::Cell;
using zam::bulletin::CellGrid;

constexpr int columns = CellGrid::columns;

// Bytes enter through feed(), which keeps the escape state between calls, so a sequence may be
// split anywhere; grid() can be taken at any point. Position, pending wrap and colours carry over
// from one byte to the next.
class ModelTerminal {
 public:
  void feed(std::uint8_t byte) {
    switch (state_) {
      case State::ground:
        ground(byte);
        return;
      case State::escape:
        if (byte == '[') {
          sequence_.clear();
          intermediate_seen_ = false;
          state_ = State::csi;
        } else if (byte >= 0x20 && byte <= 0x2F) {
          state_ = State::escape_intermediate;
        } else if (byte >= 0x30 && byte <= 0x7E) {
          state_ = State::ground;
        } else {
          state_ = State::ground;
          // A byte that cannot continue the sequence ends it but still counts itself: a carriage
          // return after ESC returns the column, and a second ESC starts a new sequence.
          ground(byte);
        }
        return;
      case State::escape_intermediate:
        if (byte >= 0x20 && byte <= 0x2F) {
          return;
        }
        state_ = State::ground;
        if (byte < 0x30 || byte > 0x7E) {
          ground(byte);
        }
        return;
      case State::csi:
        if (byte >= 0x30 && byte <= 0x3F) {
          // Parameters after an intermediate byte are dropped, since such a sequence is read to
          // its final byte and then has no effect.
          if (!intermediate_seen_) {
            sequence_.push_back(static_cast<char>(byte));
          }
        } else if (byte >= 0x20 && byte <= 0x2F) {
          intermediate_seen_ = true;
        } else if (byte >= 0x40 && byte <= 0x7E) {
          state_ = State::ground;
          if (!intermediate_seen_) {
            control(static_cast<char>(byte));
          }
        } else {
          state_ = State::ground;
          ground(byte);
        }
        return;
    }
  }

  // Only rows that were painted have an entry, so rows merely passed by line feeds are not painted
  // here.
  CellGrid grid() const {
    CellGrid out;
    for (const auto& [row, cells] : rows_) {
      for (int col = 0; col < columns; ++col) {
        out.paint(row, col, cells[static_cast<std::size_t>(col)]);
      }
    }
    return out;
  }

 private:
  enum class State { ground, escape, escape_intermediate, csi };

  void ground(std::uint8_t byte) {
    if (byte == 0x1B) {
      state_ = State::escape;
    } else if (byte == '\r') {
      col_ = 0;
      wrap_ = false;
    } else if (byte == '\n') {
      // A line feed keeps the column; only a carriage return goes back to column 0.
      ++row_;
      wrap_ = false;
    } else if (byte >= 0x20 && byte != 0x7F) {
      // The wrap is put off until the next glyph. A row filled to its last column and followed by
      // CR LF therefore moves down one row, not two, because both bytes clear the flag.
      if (wrap_) {
        ++row_;
        col_ = 0;
        wrap_ = false;
      }
      put(col_, Cell{byte, fg(), bg_, blink_});
      if (col_ == columns - 1) {
        wrap_ = true;
      } else {
        ++col_;
      }
    }
  }

  // The parameters, when they are only digits and separators; empty ones
  // read as missing (-1).
  bool numbers(std::vector<long>& out) const {
    // Starting with one missing value means an empty sequence still yields one parameter; "1;;5"
    // gives 1, -1, 5.
    out.assign(1, -1);
    for (const char ch : sequence_) {
      if (ch == ';') {
        out.push_back(-1);
      } else if (ch >= '0' && ch <= '9') {
        long& n = out.back();
        // Digits stop counting once the value passes 100000, so a long run of them cannot
        // overflow: "1234567" stays at 123456.
        n = n < 0 ? ch - '0' : (n > 100000 ? n : n * 10 + (ch - '0'));
      } else {
        return false;
      }
    }
    return true;
  }

  void control(char final_byte) {
    std::vector<long> params;
    if (!numbers(params)) {
      return;
    }
    if (final_byte == 'm') {
      for (const long p : params) {
        // A missing parameter is a reset, so "1;;33" ends with plain, not bright, yellow-brown.
        sgr(p < 0 ? 0 : p);
      }
      return;
    }
    if (params.size() != 1) {
      return;
    }
    const long n = params[0];
    if (final_byte == 'J' && n == 2) {
      // The cursor goes home, but the colours, bright and blink stay as they were.
      rows_.clear();
      row_ = 0;
      col_ = 0;
      wrap_ = false;
    } else if (final_byte == 'K' && n <= 0) {
      // Erases from the cursor through the last column in the current colours, never blinking. The
      // cursor and a pending wrap stay, so after a full row this blanks the glyph just written
      // there.
      for (int col = col_; col < columns; ++col) {
        put(col, Cell{' ', fg(), bg_, false});
      }
    } else if (final_byte == 'C') {
      const long count = n <= 0 ? 1 : n;
      // Stops at the last column and cancels a pending wrap, so the next glyph lands on that
      // column instead of the next row.
      col_ = static_cast<int>(col_ + count >= columns - 1 ? columns - 1 : col_ + count);
      wrap_ = false;
    }
  }

  // Each parameter stands alone and unknown ones are skipped, so "38;5;1" turns on blink and
  // bright.
  void sgr(long p) {
    // The PC's colours for the terminal's 0-7 (red is 1 there, 4 here).
    static constexpr std::uint8_t pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (p == 0) {
      base_fg_ = 7;
      bg_ = 0;
      bright_ = false;
      blink_ = false;
    } else if (p == 1 || p == 22) {
      bright_ = p == 1;
    } else if (p == 5 || p == 25) {
      blink_ = p == 5;
    } else if (p >= 30 && p <= 37) {
      base_fg_ = pc[p - 30];
    } else if (p == 39) {
      base_fg_ = 7;
    } else if (p >= 40 && p <= 47) {
      bg_ = pc[p - 40];
    } else if (p == 49) {
      bg_ = 0;
    }
  }

  std::uint8_t fg() const {
    // Bright is kept apart from the base colour, so "1;33" and "33;1" both give 6 | 8 = 14.
    return static_cast<std::uint8_t>(base_fg_ | (bright_ ? 8 : 0));
  }

  void put(int col, const Cell& cell) {
    auto [it, added] = rows_.try_emplace(row_);
    // A new row starts as default cells, so columns never written still have a defined value to
    // compare.
    if (added) {
      it->second.fill(Cell{});
    }
    it->second[static_cast<std::size_t>(col)] = cell;
  }

  State state_ = State::ground;
  std::string sequence_;
  bool intermediate_seen_ = false;
  std::map<int, std::array<Cell, columns>> rows_;
  int row_ = 0;
  int col_ = 0;
  bool wrap_ = false;
  std::uint8_t base_fg_ = 7;
  std::uint8_t bg_ = 0;
  bool bright_ = false;
  bool blink_ = false;
};

FUZZ_NO_COVERAGE void check_same(const CellGrid& got, const CellGrid& want, const char* what) {
  if (got == want) {
    return;
  }
  // Goes over the longer grid's rows, so that cells present in only one grid are compared too.
  const int rows = got.rows() > want.rows() ? got.rows() : want.rows();
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      const Cell a = got.at(row, col);
      const Cell b = want.at(row, col);
      if (!(a == b)) {
        std::fprintf(stderr,
                     "row %d column %d: interpreter %02x fg %d bg %d blink %d, model %02x fg %d "
                     "bg %d blink %d (rows %d and %d)\n",
                     row, col, a.glyph, a.fg, a.bg, a.blink, b.glyph, b.fg, b.bg, b.blink,
                     got.rows(), want.rows());
        FUZZ_CHECK(false, what);
      }
    }
  }
  // Reached when no cell differs: the grids may still disagree on how many rows they hold.
  FUZZ_CHECK(got.rows() == want.rows(), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zam::fuzz::FuzzInput in(data, size);
  // The first byte picks a block size from 0 to 39, zero included; the rest is the text.
  const int block_rows = in.u8() % 40;
  const std::string bytes = in.rest();

  ModelTerminal model;
  for (const char ch : bytes) {
    model.feed(static_cast<std::uint8_t>(ch));
  }
  const CellGrid want = model.grid();
  check_same(zam::bulletin::interpret_ansi(bytes), want, "the grid is the model's");

  CellGrid joined;
  // Each block counts its rows from 0, so this running number, kept across the calls, places them
  // in the joined grid.
  int next_row = 0;
  zam::bulletin::interpret_ansi_rows(bytes, block_rows, [&](const CellGrid& rows, int count) {
    FUZZ_CHECK(count > 0 && count <= rows.rows(), "a block gives rows it holds");
    for (int row = 0; row < count; ++row, ++next_row) {
      for (int col = 0; col < columns; ++col) {
        joined.paint(next_row, col, rows.at(row, col));
      }
    }
  });
  check_same(joined, want, "the blocks join to the model's grid");
  return 0;
}
