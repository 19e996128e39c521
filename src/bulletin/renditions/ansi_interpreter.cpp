#include "bulletin/renditions/ansi_interpreter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
  void glyph(std::uint8_t byte) {
    if (wrap_waits_) {
      column_ = 0;
      ++row_;
      wrap_waits_ = false;
    }
    grid_.paint(row_, column_, Cell{byte, colour(), background_, blink_});
    if (column_ == last_column) {
      wrap_waits_ = true;
    } else {
      ++column_;
    }
  }

  void carriage_return() {
    column_ = 0;
    wrap_waits_ = false;
  }

  void line_feed() {
    ++row_;
    wrap_waits_ = false;
  }

  // A control sequence: its parameter bytes, whether it was well formed, and
  // its final byte.
  void control_sequence(std::string_view parameters, bool well_formed, char final_byte) {
    std::vector<int> numbers;
    if (!well_formed || !read_numbers(parameters, numbers)) {
      return;
    }
    switch (final_byte) {
      case 'm':
        select_graphic_rendition(numbers);
        break;
      case 'J':
        if (numbers.size() == 1 && numbers[0] == 2) {
          grid_.clear();
          row_ = 0;
          column_ = 0;
          wrap_waits_ = false;
        }
        break;
      case 'K':
        if (numbers.size() <= 1 && (numbers.empty() || numbers[0] <= 0)) {
          const Cell blank{' ', colour(), background_, false};
          for (int column = column_; column <= last_column; ++column) {
            grid_.paint(row_, column, blank);
          }
        }
        break;
      case 'C':
        if (numbers.size() <= 1) {
          // ECMA-48 and every VT100 descendant read 0 as the default, 1.
          const int count = numbers.empty() || numbers[0] <= 0 ? 1 : numbers[0];
          column_ = std::min(column_ + count, last_column);
          wrap_waits_ = false;
        }
        break;
      default:
        break;
    }
  }

  CellGrid take_grid() {
    return std::move(grid_);
  }

 private:
  std::uint8_t colour() const {
    return static_cast<std::uint8_t>(foreground_ + (bright_ ? 8 : 0));
  }

  // Decimal parameters separated by ';', an empty one as missing; false for
  // anything else (private markers, sub-parameters), which no sequence here
  // takes.
  static bool read_numbers(std::string_view parameters, std::vector<int>& numbers) {
    if (parameters.empty()) {
      return true;
    }
    int value = missing;
    for (const char ch : parameters) {
      if (ch == ';') {
        numbers.push_back(value);
        value = missing;
      } else if (ch >= '0' && ch <= '9') {
        value = std::min((value == missing ? 0 : value * 10) + (ch - '0'), max_parameter);
      } else {
        return false;
      }
    }
    numbers.push_back(value);
    return true;
  }

  void select_graphic_rendition(const std::vector<int>& numbers) {
    if (numbers.empty()) {
      reset();
      return;
    }
    for (const int number : numbers) {
      if (number <= 0) {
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
  }

  void reset() {
    foreground_ = 7;
    background_ = 0;
    bright_ = false;
    blink_ = false;
  }

  CellGrid grid_;
  int row_ = 0;
  int column_ = 0;
  bool wrap_waits_ = false;
  std::uint8_t foreground_ = 7;
  std::uint8_t background_ = 0;
  bool bright_ = false;
  bool blink_ = false;
};

bool is_intermediate(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool is_parameter(std::uint8_t byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool is_final(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

CellGrid interpret_ansi(std::string_view bulletin_bytes) {
  Terminal terminal;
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
      terminal.glyph(byte);
      ++at;
    }
  }
  return terminal.take_grid();
}

}  // namespace zam::bulletin
