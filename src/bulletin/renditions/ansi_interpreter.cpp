#include "bulletin/renditions/ansi_interpreter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace zam::bulletin {

namespace {

constexpr char esc = '\x1B';
constexpr int last_column = CellGrid::columns - 1;
// A parameter this large means no more than the edge of the row does.
constexpr int max_parameter = 9999;
constexpr int missing = -1;

// SGR numbers colours red first, the PC blue first; the same swap both ways.
constexpr std::uint8_t pc_from_sgr[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class Terminal {
 public:
  // Without a sink, every row is held until the end; with one, the rows are
  // given to it a block at a time once no clear is left to forget them.
  Terminal(int expected_rows, int clears, int block_rows, const AnsiRowSink* sink)
      : clears_left_(clears), block_rows_(block_rows), sink_(sink) {
    grid_.reserve_rows(sink == nullptr ? expected_rows : block_rows + 1);
  }

  // Draws the glyphs of a run of printable bytes, as much of the run at a
  // time as its row has room for: most of a bulletin's bytes are glyphs.
  void glyphs(std::string_view run) {
    const Cell pen{' ', colour(), background_, blink_};
    const char* bytes = run.data();
    std::size_t left = run.size();
    while (left > 0) {
      if (wrap_waits_) {
        column_ = 0;
        ++row_;
        wrap_waits_ = false;
      }
      Cell* const cells = grid_.row_cells(row_ - first_held_) + column_;
      const std::size_t count =
          std::min(left, static_cast<std::size_t>(CellGrid::columns - column_));
      for (std::size_t i = 0; i < count; ++i) {
        cells[i] = pen;
        cells[i].glyph = static_cast<std::uint8_t>(bytes[i]);
      }
      bytes += count;
      left -= count;
      column_ += static_cast<int>(count);
      if (column_ > last_column) {
        // The last column holds the cursor until the next glyph wraps it.
        column_ = last_column;
        wrap_waits_ = true;
      }
    }
  }

  void carriage_return() {
    column_ = 0;
    wrap_waits_ = false;
  }

  void line_feed() {
    ++row_;
    wrap_waits_ = false;
    if (sink_ != nullptr && clears_left_ == 0 && row_ - first_held_ >= block_rows_) {
      send_rows();
    }
  }

  // A control sequence: its parameter bytes, whether it was well formed, and
  // its final byte.
  void control_sequence(std::string_view parameters, bool well_formed, char final_byte) {
    if (!well_formed || !plain_numbers(parameters)) {
      return;
    }
    if (final_byte == 'm') {
      select_graphic_rendition(parameters);
      return;
    }
    // The others take one number at most.
    if (parameters.find(';') != std::string_view::npos) {
      return;
    }
    const int number = parameters.empty() ? missing : read_number(parameters);
    switch (final_byte) {
      case 'J':
        if (number == 2) {
          grid_.clear();
          --clears_left_;
          first_held_ = 0;
          row_ = 0;
          column_ = 0;
          wrap_waits_ = false;
        }
        break;
      case 'K':
        if (number <= 0) {
          erase_to_end_of_row();
        }
        break;
      case 'C': {
        // ECMA-48 and every VT100 descendant read 0 as the default, 1.
        const int count = number <= 0 ? 1 : number;
        column_ = std::min(column_ + count, last_column);
        wrap_waits_ = false;
        break;
      }
      default:
        break;
    }
  }

  void erase_to_end_of_row() {
    const Cell blank{' ', colour(), background_, false};
    Cell* cells = grid_.row_cells(row_ - first_held_);
    for (int column = column_; column <= last_column; ++column) {
      cells[column] = blank;
    }
  }

  // ESC[n;3f;4bm with one digit each, the form the bulletins colour with.
  void select_colours(int first, int foreground, int background) {
    select(first);
    foreground_ = pc_from_sgr[foreground];
    background_ = pc_from_sgr[background];
  }

  CellGrid take_grid() {
    return std::move(grid_);
  }

  // Gives the sink the rows above the cursor that are painted, or at the
  // end every row held: none of them can change any more.  A row not yet
  // painted is held, since a later one painted would show it as blank.
  void send_rows(bool at_end = false) {
    const int count = at_end ? grid_.rows() : std::min(grid_.rows(), row_ - first_held_);
    if (count <= 0) {
      return;
    }
    (*sink_)(grid_, count);
    grid_.forget_first_rows(count);
    first_held_ += count;
  }

 private:
  std::uint8_t colour() const {
    return static_cast<std::uint8_t>(foreground_ + (bright_ ? 8 : 0));
  }

  // True for decimal parameters separated by ';' (an empty one missing);
  // false for anything else (private markers, sub-parameters), which no
  // sequence here takes.
  static bool plain_numbers(std::string_view parameters) {
    for (const char ch : parameters) {
      if (ch != ';' && (ch < '0' || ch > '9')) {
        return false;
      }
    }
    return true;
  }

  // The number of one parameter's digits, held below max_parameter.
  static int read_number(std::string_view digits) {
    int value = 0;
    for (const char ch : digits) {
      value = std::min(value * 10 + (ch - '0'), max_parameter);
    }
    return value;
  }

  void select_graphic_rendition(std::string_view parameters) {
    // Each parameter in turn, an empty one (or none at all) as 0.
    int number = 0;
    for (const char ch : parameters) {
      if (ch == ';') {
        select(number);
        number = 0;
      } else {
        number = std::min(number * 10 + (ch - '0'), max_parameter);
      }
    }
    select(number);
  }

  void select(int number) {
    if (number == 0) {
      reset();
    } else if (number == 1) {
      bright_ = true;
    } else if (number == 5) {
      blink_ = true;
    } else if (number == 22) {
      bright_ = false;
    } else if (number == 25) {
      blink_ = false;
    } else if (number >= 30 && number <= 37) {
      foreground_ = pc_from_sgr[number - 30];
    } else if (number == 39) {
      foreground_ = 7;
    } else if (number >= 40 && number <= 47) {
      background_ = pc_from_sgr[number - 40];
    } else if (number == 49) {
      background_ = 0;
    }
  }

  void reset() {
    foreground_ = 7;
    background_ = 0;
    bright_ = false;
    blink_ = false;
  }

  CellGrid grid_;  // the rows from first_held_ on
  int clears_left_ = 0;
  int block_rows_ = 0;
  const AnsiRowSink* sink_ = nullptr;
  int first_held_ = 0;
  int row_ = 0;
  int column_ = 0;
  bool wrap_waits_ = false;
  std::uint8_t foreground_ = 7;
  std::uint8_t background_ = 0;
  bool bright_ = false;
  bool blink_ = false;
};

int line_count(std::string_view bytes) {
  int lines = 0;
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while ((at = static_cast<const char*>(
              std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr) {
    ++lines;
    ++at;
  }
  return lines;
}

bool is_printable(std::uint8_t byte) {
  return byte >= 0x20 && byte != 0x7F;
}
bool is_digit(char byte) {
  return byte >= '0' && byte <= '9';
}
bool is_colour_digit(char byte) {
  return byte >= '0' && byte <= '7';
}
bool is_intermediate(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool is_parameter(std::uint8_t byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool is_final(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// The ESC[2J sequences in the bytes, each of which clears the screen: an
// ESC always starts a sequence, and one of a CSI, digits that read as 2 and
// J is a clear, wherever it is.
int clear_count(std::string_view bytes) {
  int clears = 0;
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* at = begin;
  while ((at = static_cast<const char*>(
              std::memchr(at, 'J', static_cast<std::size_t>(end - at)))) != nullptr) {
    const char* digit = at;
    if (digit != begin && digit[-1] == '2') {
      --digit;
      while (digit != begin && digit[-1] == '0') {
        --digit;
      }
      if (digit - begin >= 2 && digit[-1] == '[' && digit[-2] == esc) {
        ++clears;
      }
    }
    ++at;
  }
  return clears;
}

void interpret(std::string_view bulletin_bytes, Terminal& terminal);

}  // namespace

CellGrid interpret_ansi(std::string_view bulletin_bytes) {
  // A bulletin's rows are about its lines; growing the grid row by row would
  // copy it again and again.
  Terminal terminal(line_count(bulletin_bytes) + 1, 0, 0, nullptr);
  interpret(bulletin_bytes, terminal);
  return terminal.take_grid();
}

void interpret_ansi_rows(std::string_view bulletin_bytes, int block_rows, const AnsiRowSink& sink) {
  Terminal terminal(0, clear_count(bulletin_bytes), std::max(block_rows, 1), &sink);
  interpret(bulletin_bytes, terminal);
  terminal.send_rows(true);
}

namespace {

void interpret(std::string_view bulletin_bytes, Terminal& terminal) {
  const std::size_t size = bulletin_bytes.size();
  std::size_t at = 0;
  while (at < size) {
    const auto byte = static_cast<std::uint8_t>(bulletin_bytes[at]);
    if (byte == '\r') {
      terminal.carriage_return();
      ++at;
    } else if (byte == '\n') {
      terminal.line_feed();
      ++at;
    } else if (byte == static_cast<std::uint8_t>(esc)) {
      std::size_t next = at + 1;
      // Nearly every sequence of a bulletin is one of two forms, read here
      // without the general parse.
      const char* const sequence = bulletin_bytes.data() + at;
      if (size - at >= 3 && sequence[1] == '[' && sequence[2] == 'K') {
        terminal.erase_to_end_of_row();
        at += 3;
        continue;
      }
      if (size - at >= 10 && sequence[1] == '[' && is_digit(sequence[2]) && sequence[3] == ';' &&
          sequence[4] == '3' && is_colour_digit(sequence[5]) && sequence[6] == ';' &&
          sequence[7] == '4' && is_colour_digit(sequence[8]) && sequence[9] == 'm') {
        terminal.select_colours(sequence[2] - '0', sequence[5] - '0', sequence[8] - '0');
        at += 10;
        continue;
      }
      if (next < size && bulletin_bytes[next] == '[') {
        // CSI: parameter bytes, then intermediate bytes, then the final byte.
        const std::size_t parameters_at = ++next;
        while (next < size && is_parameter(static_cast<std::uint8_t>(bulletin_bytes[next]))) {
          ++next;
        }
        const std::size_t parameters_end = next;
        bool well_formed = true;
        while (next < size && (is_intermediate(static_cast<std::uint8_t>(bulletin_bytes[next])) ||
                               is_parameter(static_cast<std::uint8_t>(bulletin_bytes[next])))) {
          // Intermediates, and parameters after them, which ECMA-48 does
          // not allow: "ESC[-1C" is no move at all.
          well_formed = false;
          ++next;
        }
        if (next < size && is_final(static_cast<std::uint8_t>(bulletin_bytes[next]))) {
          terminal.control_sequence(
              bulletin_bytes.substr(parameters_at, parameters_end - parameters_at), well_formed,
              bulletin_bytes[next]);
          ++next;
        }
      } else {
        // Any other escape sequence: intermediates and one final byte.
        while (next < size && is_intermediate(static_cast<std::uint8_t>(bulletin_bytes[next]))) {
          ++next;
        }
        if (next < size && bulletin_bytes[next] >= 0x30 && bulletin_bytes[next] <= 0x7E) {
          ++next;
        }
      }
      at = next;
    } else if (byte < 0x20 || byte == 0x7F) {
      ++at;
    } else {
      std::size_t end = at + 1;
      while (end < size && is_printable(static_cast<std::uint8_t>(bulletin_bytes[end]))) {
        ++end;
      }
      terminal.glyphs(bulletin_bytes.substr(at, end - at));
      at = end;
    }
  }
}

}  // namespace

}  // namespace zam::bulletin
