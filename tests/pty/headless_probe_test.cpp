// The headless backend through a real process: console_probe with its
// standard input and output on pipes.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"

namespace zam::test {
namespace {

ChildResult run_probe(const std::string& keys) {
  ChildOptions options;
  options.argv = {ZAM_CONSOLE_PROBE};
  options.stdin_data = keys;
  options.timeout_ms = 10000;
  return run_child(options);
}

// The probe's screen as the headless backend writes it, up to row 8.
const std::string probe_screen_top =
    "console probe\n"
    "\n"
    "←[2J←]0;x¢31m ☺♫☼⌂äÉ•◘◙♪○←c\n"
    "←[31mX←c♫☼\n"
    "BRIGHT\n"
    "RED\n"
    "################\n"
    "########\n";

std::string nth_line(const std::string& text, int n) {
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    start = text.find('\n', start);
    if (start == std::string::npos) {
      return "";
    }
    ++start;
  }
  return text.substr(start, text.find('\n', start) - start);
}

TEST(HeadlessProbe, EndOfInputEndsWithCodeFourAndTheScreen) {
  const ChildResult result = run_probe("");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 4);
  EXPECT_EQ(result.err,
            "zam: no keyboard: the configuration editor needs a terminal, or keys on standard "
            "input\n");
  EXPECT_EQ(result.out.substr(0, probe_screen_top.size()), probe_screen_top);
  // Rows 9 to 24 are empty; row 25 keeps its last cell; nothing after it.
  EXPECT_EQ(result.out.substr(probe_screen_top.size()),
            std::string(16, '\n') + std::string(79, ' ') + "Z\n");
}

TEST(HeadlessProbe, KeysComeFromStandardInput) {
  struct Case {
    std::string keys;
    const char* last_key_line;  // row 20 when 'q' ends the probe
  };
  const Case cases[] = {
      {"xq", "key 2D78"},
      // A whole sequence in the pipe is one key.
      {"\x1BOPq", "key 3B00"},
      {"\x1B[1;5Dq", "key 7300"},
      // ESC followed by anything else is ESC itself, then the key.
      {"\x1Brq", "key 1372"},
      {"\x1B\x1Bq", "key 011B"},
  };
  for (const Case& c : cases) {
    const ChildResult result = run_probe(c.keys);
    EXPECT_EQ(result.exit_code, 0) << c.last_key_line;
    EXPECT_EQ(result.err, "") << c.last_key_line;
    EXPECT_EQ(nth_line(result.out, 20), c.last_key_line);
    EXPECT_EQ(nth_line(result.out, 22), "bye");
  }
}

}  // namespace
}  // namespace zam::test
