// Running the configuration editor headless: scripted keys, a record of what
// the operator saw each time the editor waited, and the program file's
// trailer afterwards.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cell_attr.h"
#include "child_process.h"
#include "config/config_record.h"
#include "config/program_marker.h"
#include "editor/edit_configuration.h"
#include "editor/editor_keys.h"
#include "exit_code.h"
#include "fake_clock.h"
#include "memory_console.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless_backend.h"
#include "platform/backend/keyboard.h"
#include "platform/console/console.h"
#include "platform/files/program_file.h"
#include "platform/process/environment.h"
#include "screen.h"

namespace zam::editor::testing {

// The whole screen at one moment.
using Screen = test::Screen;

// A memory backend that keeps the screen of every wait for a key and of
// every pause of a second or more, and that can pretend to hand a terminal
// over to a child.
class RecordingBackend : public platform::MemoryBackend {
 public:
  std::vector<Screen> at_keys;    // before each key was taken
  std::vector<Screen> at_pauses;  // at each wait of 1000 ms or more
  std::vector<Screen> at_suspends;
  std::vector<Screen> in_order;  // all of the above, as they came
  bool can_suspend = false;
  int suspends = 0;
  std::vector<std::string> suspend_lines;  // the first line asked for at each suspend
  int resumes = 0;

  std::optional<std::uint16_t> wait_key() override {
    keep(at_keys);
    return MemoryBackend::wait_key();
  }
  void wait_ms(int delay_ms) override {
    if (delay_ms >= 1000) {
      keep(at_pauses);
    }
    MemoryBackend::wait_ms(delay_ms);
  }
  bool suspend(std::string_view first_line) override {
    ++suspends;
    suspend_lines.emplace_back(first_line);
    keep(at_suspends);
    return can_suspend;
  }
  void resume() override {
    ++resumes;
  }

  // The tones as (frequency, duration) pairs, silences left out.
  std::vector<std::pair<int, long>> tone_durations() const {
    std::vector<std::pair<int, long>> out;
    for (std::size_t i = 0; i < tones.size(); ++i) {
      if (tones[i].freq_hz == 0) {
        continue;
      }
      const long end = i + 1 < tones.size() ? tones[i + 1].at_ms : elapsed_ms;
      out.emplace_back(tones[i].freq_hz, end - tones[i].at_ms);
    }
    return out;
  }

 private:
  void keep(std::vector<Screen>& screens) {
    screens.push_back(Screen::capture());
    in_order.push_back(screens.back());
  }
};

// A key code for a typed character, with the scan code of a US keyboard
// where it matters (the editor compares whole codes on its main screen).
inline std::uint16_t key_for_char(char ch) {
  static constexpr std::string_view rows[] = {
      "1234567890-=",
      "qwertyuiop",
      "asdfghjkl;'`",
      "zxcvbnm,./",
  };
  static constexpr std::string_view shifted[] = {
      "!@#$%^&*()_+",
      "QWERTYUIOP",
      "ASDFGHJKL:\"~",
      "ZXCVBNM<>?",
  };
  static constexpr int first_scan[] = {0x02, 0x10, 0x1E, 0x2C};
  const auto code = [ch](int scan) {
    return static_cast<std::uint16_t>(scan << 8 | static_cast<unsigned char>(ch));
  };
  for (int r = 0; r < 4; ++r) {
    std::size_t at = rows[r].find(ch);
    if (at == std::string_view::npos) {
      at = shifted[r].find(ch);
    }
    if (at != std::string_view::npos) {
      return code(first_scan[r] + static_cast<int>(at));
    }
  }
  switch (ch) {
    case ' ':
      return code(0x39);
    case '\\':
    case '|':
      return code(0x2B);
    case '\r':
      return key::enter;
    case '\x1B':
      return key::esc;
    case '\b':
      return key::backspace;
    default:
      return code(0);
  }
}

// Keys: each element is either a whole key code or a string typed key by key.
struct Keys {
  std::vector<std::uint16_t> codes;
  Keys() = default;
  Keys(std::initializer_list<Keys> parts) {
    for (const Keys& part : parts) {
      codes.insert(codes.end(), part.codes.begin(), part.codes.end());
    }
  }
  Keys(std::uint16_t code) : codes{code} {}  // NOLINT(google-explicit-constructor)
  Keys(const char* text) {                   // NOLINT(google-explicit-constructor)
    for (const char* p = text; *p != '\0'; ++p) {
      codes.push_back(key_for_char(*p));
    }
  }
  Keys(int code) : codes{static_cast<std::uint16_t>(code)} {}  // NOLINT
};

inline Keys repeat(const Keys& keys, int times) {
  Keys out;
  for (int i = 0; i < times; ++i) {
    out.codes.insert(out.codes.end(), keys.codes.begin(), keys.codes.end());
  }
  return out;
}

// A program file of its own for each test, the live record at the defaults,
// a pinned clock, and the editor run on a RecordingBackend.
class EditorTest : public ::testing::Test {
 protected:
  // An image with no trailer, standing in for a freshly built program: it
  // holds the program marker, which a save looks for.  Turned plain only at
  // run time, so that this test program does not look like zam itself.
  static std::string program_image() {
    std::string image =
        "\x7F"
        "ELF";
    for (int i = 0; i < 3000; ++i) {
      image.push_back(static_cast<char>(i * 37 % 251));
    }
    for (unsigned char inverted : config::program_marker_inverted) {
      image.push_back(static_cast<char>(static_cast<unsigned char>(~inverted)));
    }
    return image;
  }

  void SetUp() override {
    program_ = dir_ / "zam";
    test::write_file(program_, program_image());
    platform::set_program_path(program_);
    config::live_config() = config::default_config();
  }

  RecordingBackend& start(const Keys& keys) {
    test::use_memory_backend();
    auto fresh = std::make_unique<RecordingBackend>();
    fresh->keys.assign(keys.codes.begin(), keys.codes.end());
    backend_ = fresh.get();
    platform::install_backend(std::move(fresh));
    return *backend_;
  }

  // Runs the editor to its end; the exit code (4 when the keys ran out).
  int run(const Keys& keys) {
    start(keys);
    return run_started();
  }
  int run_started() {
    return test::exit_code_of(edit_configuration).value_or(-1);
  }

  // The 177 stored record bytes, or nullopt when the file carries no trailer
  // appended by a save.
  std::optional<std::string> stored_record() const {
    const std::string image = test::read_file(program_);
    const std::string original = program_image();
    if (image.size() != original.size() + 185 || image.compare(0, original.size(), original) != 0 ||
        image.compare(original.size(), 8, "\nConfig!") != 0) {
      return std::nullopt;
    }
    return image.substr(original.size() + 8);
  }
  bool program_unchanged() const {
    return test::read_file(program_) == program_image();
  }

  RecordingBackend& screens() {
    return *backend_;
  }
  const Screen& at_key(std::size_t i) {
    return backend_->at_keys.at(i);
  }

  test::FakeClock clock_{platform::LocalDate{93, 0, 15}};
  test::TempDir dir_;
  std::string program_;
  RecordingBackend* backend_ = nullptr;
};

// An EditorTest (or a fixture derived from it) run once for each case of a table, each case on a
// fresh fixture: TEST_P on it, INSTANTIATE_TEST_SUITE_P with ValuesIn(table).
template <class Case, class Fixture = EditorTest>
class EditorCaseTest : public Fixture, public ::testing::WithParamInterface<Case> {};

// The stored record of the built-in defaults, written out by hand from the
// record layout: offsets, little-endian 16-bit values, zeros behind texts.
inline std::string default_record_bytes() {
  std::string bytes(config::record_size, '\0');
  const auto put16 = [&bytes](std::size_t at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  const auto put_text = [&bytes](std::size_t at, std::string_view text) {
    bytes.replace(at, text.size(), text);
  };
  put16(0, 30);
  bytes[2] = 'z';
  put_text(3, "Unknown BBS");
  put_text(40, "NONE");
  put_text(81, "NONE");
  bytes[122] = 'Y';
  bytes[123] = '8';
  bytes[124] = '1';
  bytes[125] = '1';
  put_text(126, "NONE");
  const int colours[] = {1, 14, 4, 15, 0, 9, 0, 0, 7, 3};
  for (int i = 0; i < 10; ++i) {
    put16(157 + 2 * static_cast<std::size_t>(i), colours[i]);
  }
  return bytes;
}

using test::attr;

}  // namespace zam::editor::testing
