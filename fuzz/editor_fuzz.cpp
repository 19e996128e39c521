// Keys into the configuration editor through the in-memory backend, from the
// first-run notice (or a stored record of any bytes) on, with the program
// file in the in-memory file layer.  Each time the editor waits for a key,
// the screen is sent to a terminal as the terminal backend sends it, and
// what a terminal of 80x25 shows must be the console's cells, every one a
// glyph of the console's table in its own colours, with nothing drawn off
// the screen.  The editor may end only on S or on ESC then Y from the main
// screen: after S the program file holds a record whose main screen is the
// one the operator saw before S; after ESC Y the file is as it was.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config_record.h"
#include "config/program_marker.h"
#include "config/trailer.h"
#include "driver/first_run_notice.h"
#include "editor/edit_configuration.h"
#include "editor/main_screen.h"
#include "fake_clock.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "memory_console.h"
#include "memory_file_layer.h"
#include "platform/backend/ansi_frame.h"
#include "platform/backend/backend.h"
#include "platform/backend/damage_map.h"
#include "platform/backend/interactive_backend.h"
#include "platform/backend/keys.h"
#include "platform/backend/terminal_profile.h"
#include "platform/console/console.h"
#include "platform/console/cp437.h"
#include "platform/files/program_file.h"
#include "platform/process/environment.h"
#include "scratch_dir.h"
#include "textwin/text_window.h"

namespace {

using namespace zam;
using platform::screen_cols;
using platform::screen_rows;
namespace key = platform::key;

// The screen as the console saves it: character and attribute, cell by
// cell, row by row.
using Cells = std::array<std::uint8_t, 2 * screen_cols * screen_rows>;

Cells cells_of(const platform::Console& console) {
  Cells cells;
  console.save_rect(1, 1, screen_cols, screen_rows, cells.data());
  return cells;
}

// A terminal of 80x25 that reads what the frames send: cursor moves, the
// cursor shown or hidden, SGR in sixteen colours, and UTF-8 glyphs.  A glyph
// past the last column would wrap (and at the bottom scroll): a fault.
class Terminal {
 public:
  Terminal() = default;
  explicit Terminal(platform::ColourDepth depth) : depth_(depth) {}
  // A glyph's UTF-8 bytes packed into one number, to compare cheaply.
  using Glyph = std::uint32_t;
  struct Shown {
    Glyph glyph = ' ';
    std::uint8_t attr = 0x07;
  };
  static Glyph packed(std::string_view utf8) {
    Glyph out = 0;
    for (const char ch : utf8) {
      out = out << 8 | static_cast<unsigned char>(ch);
    }
    return out;
  }
  // The packed glyph of each CP437 byte.
  static const std::array<Glyph, 256>& glyph_of() {
    static const std::array<Glyph, 256> table = [] {
      std::array<Glyph, 256> out{};
      for (int byte = 0; byte < 256; ++byte) {
        out[static_cast<std::size_t>(byte)] =
            packed(platform::cp437_glyph(static_cast<std::uint8_t>(byte)));
      }
      return out;
    }();
    return table;
  }

  FUZZ_NO_COVERAGE void read(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      if (bytes[at] == '\x1B') {
        FUZZ_CHECK(at + 1 < bytes.size() && bytes[at + 1] == '[', "only CSI sequences are sent");
        std::size_t end = at + 2;
        while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') ||
                                      bytes[end] == ';' || bytes[end] == '?')) {
          ++end;
        }
        FUZZ_CHECK(end < bytes.size(), "a sequence is sent whole");
        sequence(bytes.substr(at + 2, end - at - 2), bytes[end]);
        at = end + 1;
        continue;
      }
      const auto lead = static_cast<unsigned char>(bytes[at]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      FUZZ_CHECK(lead >= 0x20 && lead != 0x7F, "no control byte is sent as a glyph");
      FUZZ_CHECK(at + length <= bytes.size(), "a glyph is sent whole");
      const Glyph glyph = packed(bytes.substr(at, length));
      FUZZ_CHECK(glyphs().count(glyph) == 1, "every glyph is one of the console's");
      FUZZ_CHECK(col_ >= 1 && col_ <= screen_cols && row_ >= 1 && row_ <= screen_rows,
                 "every glyph lands on the 80x25 screen");
      cells_[static_cast<std::size_t>((row_ - 1) * screen_cols + col_ - 1)] = {glyph, attr_};
      ++col_;  // past the last column: the next glyph would wrap
      at += length;
    }
  }

  const Shown& at(int col, int row) const {
    return cells_[static_cast<std::size_t>((row - 1) * screen_cols + col - 1)];
  }
  int col() const {
    return col_;
  }
  int row() const {
    return row_;
  }
  bool cursor_visible() const {
    return cursor_visible_;
  }

 private:
  static const std::set<Glyph>& glyphs() {
    static const std::set<Glyph> all(glyph_of().begin(), glyph_of().end());
    return all;
  }

  FUZZ_NO_COVERAGE void sequence(std::string_view params, char final_byte) {
    std::vector<int> numbers(1, 0);
    for (const char ch : params) {
      if (ch == ';') {
        numbers.push_back(0);
      } else if (ch != '?') {
        numbers.back() = numbers.back() * 10 + (ch - '0');
      }
    }
    if (final_byte == 'H') {
      FUZZ_CHECK(numbers.size() == 2, "a move names row and column");
      row_ = numbers[0];
      col_ = numbers[1];
      FUZZ_CHECK(row_ >= 1 && row_ <= screen_rows && col_ >= 1 && col_ <= screen_cols,
                 "a move stays on the screen");
    } else if (final_byte == 'l' || final_byte == 'h') {
      FUZZ_CHECK(params == "?25", "only the cursor is shown or hidden");
      cursor_visible_ = final_byte == 'h';
    } else if (final_byte == 'm') {
      // A reset, then the colours as the depth gives them (bright as 9x,
      // or as 1 with 3x), or what a monochrome adapter shows; perhaps 5.
      static constexpr int pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
      int attr = 0;
      FUZZ_CHECK(numbers[0] == 0, "an SGR starts with a reset");
      for (std::size_t i = 1; i < numbers.size(); ++i) {
        const int n = numbers[i];
        const bool colour = depth_ != platform::ColourDepth::mono;
        if (colour && n >= 30 && n <= 37) {
          attr |= pc[n - 30];
        } else if (depth_ == platform::ColourDepth::sixteen && n >= 90 && n <= 97) {
          attr |= pc[n - 90] | 8;
        } else if (colour && n >= 40 && n <= 47) {
          attr |= pc[n - 40] << 4;
        } else if (n == 1 && depth_ != platform::ColourDepth::sixteen) {
          attr |= 8;
        } else if (n == 5) {
          attr |= 0x80;
        } else if (colour || (n != 4 && n != 7 && n != 8)) {
          FUZZ_CHECK(false, "an SGR holds only what the depth shows");
        }
      }
      attr_ = static_cast<std::uint8_t>(attr);
    } else {
      FUZZ_CHECK(false, "no other sequence is sent");
    }
  }

  platform::ColourDepth depth_ = platform::ColourDepth::sixteen;
  std::array<Shown, screen_cols * screen_rows> cells_{};
  int col_ = 1;
  int row_ = 1;
  std::uint8_t attr_ = 0x07;
  bool cursor_visible_ = true;
};

struct KeysRanOut {};

// A device for the backend that the terminal's is built on: its frames go
// to the terminal above, its keys come from the input one at a time, and the
// screen a user sees is checked each time it waits for one.  Lent to a child
// (the DOS shell, COMSPEC standing in for it), it is cleared, and must be
// drawn whole again when it comes back.
class CheckingDevice : public platform::InteractiveBackend {
 public:
  struct Wait {
    Cells cells;
    std::uint16_t key = 0;
  };
  std::vector<Wait> waits;
  std::deque<std::uint16_t> keys;
  platform::ColourDepth depth = platform::ColourDepth::sixteen;

  void start(platform::Console& console) override {
    terminal_ = Terminal(depth);
    begin(console);
  }
  void tone(int) override {}
  void silence() override {}
  void wait_ms(int) override {}

 protected:
  void take_device() override {}
  void give_device_back() override {}
  void clear_for_child(std::string_view) override {
    lent_ = true;
    terminal_ = Terminal(depth);
    state_ = platform::TerminalState();
  }
  void measure_device() override {
    set_device_size(screen_cols, screen_rows);
  }
  FUZZ_NO_COVERAGE void draw(const std::vector<platform::ChangedRun>& runs,
                             const platform::FrameCursor& cursor,
                             bool) override {
    std::string bytes;
    platform::write_frame(bytes, runs, cursor, screen_cols, depth, state_);
    terminal_.read(bytes);
    cursor_ = cursor;
  }
  FUZZ_NO_COVERAGE bool read_keys(bool wait, std::vector<std::uint16_t>& out) override {
    if (!wait) {
      return true;
    }
    const platform::Console& console = platform::console();
    Cells now = cells_of(console);
    const bool moved = console.screen_cursor_col() != last_col_ ||
                       console.screen_cursor_row() != last_row_ ||
                       console.cursor_shape() != last_shape_;
    if (waits.empty() || lent_ || moved || now != waits.back().cells) {
      check_terminal(now);
      lent_ = false;
      last_col_ = console.screen_cursor_col();
      last_row_ = console.screen_cursor_row();
      last_shape_ = console.cursor_shape();
    }
    const std::uint16_t key = keys.empty() ? 0 : keys.front();
    waits.push_back({now, key});
    if (keys.empty()) {
      // Past the keyboard's own ending, which would write its line for
      // every input.
      throw KeysRanOut{};
    }
    keys.pop_front();
    out.push_back(key);
    return true;
  }

 private:
  FUZZ_NO_COVERAGE void check_terminal(const Cells& cells) {
    for (int row = 1; row <= screen_rows; ++row) {
      for (int col = 1; col <= screen_cols; ++col) {
        const std::size_t at = static_cast<std::size_t>(2 * ((row - 1) * screen_cols + col - 1));
        const std::uint8_t ch = cells[at];
        const std::uint8_t attr = cells[at + 1];
        const Terminal::Shown& shown = terminal_.at(col, row);
        // In mono only the glyph and what the adapter shows of brightness and blink.
        const std::uint8_t shown_mask = depth == platform::ColourDepth::mono ? 0x88 : 0xFF;
        if ((shown.attr ^ attr) & shown_mask || shown.glyph != Terminal::glyph_of()[ch]) {
          std::fprintf(stderr, "cell (%d,%d): console %02x/%02x, terminal %08x/%02x\n", col, row,
                       ch, attr, shown.glyph, shown.attr);
          FUZZ_CHECK(false, "the terminal shows the console's cells");
        }
      }
    }
    const platform::Console& console = platform::console();
    const bool visible = console.cursor_shape() == platform::CursorShape::normal;
    FUZZ_CHECK(terminal_.cursor_visible() == visible, "the cursor shows as the console's");
    if (visible) {
      FUZZ_CHECK(terminal_.col() == console.screen_cursor_col() &&
                     terminal_.row() == console.screen_cursor_row(),
                 "a shown cursor is where the console has it");
    }
  }

  platform::FrameCursor cursor_;
  bool lent_ = false;
  int last_col_ = 0;
  int last_row_ = 0;
  platform::CursorShape last_shape_ = platform::CursorShape::normal;
  platform::TerminalState state_;
  Terminal terminal_;
};

// A key from the input: printable bytes typed on the main keys, the others
// picked from the keys the editor's screens read, 0xFF a whole code.
std::uint16_t next_key(fuzz::FuzzInput& in) {
  static constexpr std::uint16_t specials[] = {
      key::enter,     key::esc,      key::backspace, key::tab,       key::shift_tab,  key::up,
      key::down,      key::left,     key::right,     key::home,      key::end,        key::page_up,
      key::page_down, key::insert,   key::del,       key::f1,        key::f2,         key::f3,
      key::f4,        key::f5,       key::f6,        key::f7,        key::f8,         key::f9,
      key::f10,       key::keypad_1, key::keypad_5,  key::ctrl_left, key::ctrl_right, key::alt_s,
      key::alt_y,     key::unknown};
  const std::uint8_t byte = in.u8();
  if (byte >= 0x20 && byte <= 0x7E) {
    return key::typed(static_cast<char>(byte));
  }
  if (byte == 0xFF) {
    return in.u16();
  }
  if (byte >= 0x80) {
    return key::character(byte);
  }
  return specials[byte % (sizeof specials / sizeof specials[0])];
}

// The program file the editor saves into: a head holding the marker.
const std::string& program_image() {
  static const std::string image = [] {
    std::string out =
        "\x7F"
        "ELF";
    for (int i = 0; i < 2000; ++i) {
      out.push_back(static_cast<char>(i * 37 % 251));
    }
    for (const unsigned char inverted : config::program_marker_inverted) {
      out.push_back(static_cast<char>(static_cast<unsigned char>(~inverted)));
    }
    return out;
  }();
  return image;
}

const std::string& program_path() {
  static const std::string path = [] {
    // The DOS shell's command interpreter: one that ends at once.
    platform::set_env("COMSPEC", "/bin/true");
    const std::string p = fuzz::scratch_dir() + "/zam";
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << program_image();
    FUZZ_CHECK(out.good(), "writing the program file");
    return p;
  }();
  return path;
}

// The main screen that the editor draws for a record, as a fresh start
// shows it.
Cells main_screen_of(const config::ConfigRecord& record) {
  test::use_memory_backend();
  config::live_config() = record;
  editor::EditorWindows windows;
  editor::draw_backdrop();
  editor::create_editor_windows(windows);
  textwin::window_show(windows.main_window);
  editor::draw_settings(windows);
  Cells cells = cells_of(platform::console());
  textwin::window_destroy(windows.main_window);
  textwin::window_destroy(windows.prompt_window);
  return cells;
}

// Two screens that a user cannot tell apart: the same glyphs on the same
// backgrounds, and the same colour and blinking wherever a glyph shows
// them (a blank's foreground shows nothing).
bool looks_the_same(const Cells& a, const Cells& b) {
  for (std::size_t at = 0; at < a.size(); at += 2) {
    const bool blank = a[at] == ' ' || a[at] == 0x00 || a[at] == 0xFF;
    const std::uint8_t seen = blank ? 0x70 : 0xFF;
    if (a[at] != b[at] || ((a[at + 1] ^ b[at + 1]) & seen) != 0) {
      std::fprintf(stderr, "cell (%zu,%zu): %02x/%02x against %02x/%02x\n",
                   at / 2 % screen_cols + 1, at / 2 / screen_cols + 1, a[at], a[at + 1], b[at],
                   b[at + 1]);
      return false;
    }
  }
  return true;
}

bool shows(const Cells& cells, std::string_view text) {
  std::string all;
  for (std::size_t at = 0; at < cells.size(); at += 2) {
    all.push_back(static_cast<char>(cells[at]));
  }
  return all.find(text) != std::string::npos;
}

// The abort question reads a character, from whichever key types it.
bool typed_y(std::uint16_t code) {
  return (code & 0xFF) == 'Y' || (code & 0xFF) == 'y';
}

// The main screen's keys are whole codes: the letter on its own key.
bool is_key(std::uint16_t code, char letter) {
  return code == key::typed(letter) || code == key::typed(static_cast<char>(letter + 32));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::uint8_t start = in.u8();
  const bool first_run = (start & 1) != 0;
  config::ConfigRecord record = config::default_config();
  if ((start & 2) != 0) {
    const std::string stored = in.bytes(config::record_size);
    if (stored.size() < config::record_size) {
      return 0;
    }
    record = config::parse(reinterpret_cast<const std::uint8_t*>(stored.data()));
  }
  std::vector<std::uint16_t> keys;
  while (in.left() > 0 && keys.size() < 200) {
    keys.push_back(next_key(in));
  }

  // Time stands still but for the waits, so that frames go out as the
  // editor waits for keys, not as a loaded machine's clock decides.
  test::FakeClock clock;
  const std::string& path = program_path();
  test::MemoryFileLayer layer;
  layer.put(path, program_image());
  platform::set_program_path(path);

  test::use_memory_backend();
  auto owned = std::make_unique<CheckingDevice>();
  CheckingDevice& backend = *owned;
  backend.keys.assign(keys.begin(), keys.end());
  // The terminal's colours, as its environment gives them.
  static const char* const terms[] = {"xterm-256color", "",       "dumb",  "vt100",
                                      "linux",          "screen", nullptr, "putty"};
  backend.depth = platform::colour_depth_from_env(terms[(start >> 2) & 7],
                                                  (start & 0x20) != 0 ? "truecolor" : nullptr,
                                                  (start & 0x40) != 0 ? "1" : nullptr);
  platform::install_backend(std::move(owned));
  platform::console().reset();
  config::live_config() = record;

  int code = -1;
  try {
    if (first_run) {
      driver::show_first_run_notice();
    }
    editor::edit_configuration();
  } catch (const test::ProcessEnded& ended) {
    code = ended.code;
  } catch (const KeysRanOut&) {
    code = 4;
  }
  const std::vector<CheckingDevice::Wait> waits = std::move(backend.waits);
  FUZZ_CHECK(!waits.empty(), "the editor waits for a key");
  const std::optional<std::string> file = layer.read(path);
  FUZZ_CHECK(file.has_value(), "the program file stays");

  if (code == 4) {
    FUZZ_CHECK(waits.back().key == 0 && waits.size() == keys.size() + 1,
               "the keys running out end the editor only once every key is read");
    FUZZ_CHECK(*file == program_image(), "nothing is saved without S");
    return 0;
  }
  FUZZ_CHECK(code == 0, "the editor ends with 0, or with 4 once the keys run out");
  const CheckingDevice::Wait& last = waits.back();
  if (is_key(last.key, 'S')) {
    std::optional<config::ConfigRecord> saved = config::find_record(*file);
    FUZZ_CHECK(saved.has_value(), "S saves a record");
    FUZZ_CHECK(file->compare(0, program_image().size(), program_image()) == 0,
               "a save keeps the program");
    FUZZ_CHECK(looks_the_same(main_screen_of(*saved), last.cells),
               "the saved record shows as the main screen did before S");
  } else {
    FUZZ_CHECK(typed_y(last.key) && waits.size() >= 2 && waits[waits.size() - 2].key == key::esc &&
                   shows(last.cells, "Abort Changes"),
               "the editor ends only on S, or on ESC then Y");
    const config::ConfigRecord kept = config::live_config();
    FUZZ_CHECK(looks_the_same(main_screen_of(kept), waits[waits.size() - 2].cells),
               "ESC is read on the main screen");
    FUZZ_CHECK(*file == program_image(), "ESC Y saves nothing");
  }
  return 0;
}
