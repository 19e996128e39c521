// The zam program file marker: found in the built zam (stripped or not), and
// in no other program that carries the recogniser.
#include "config/program_marker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "child_process.h"
#include "config/trailer.h"

namespace zam::config {
namespace {

// Built at run time so that this test program does not hold the marker.
std::string plain_marker() {
  std::string text;
  for (unsigned char byte : program_marker_inverted) {
    // The complement is computed as an int, so it is cut back to one byte before it becomes a
    // char.
    text.push_back(static_cast<char>(static_cast<unsigned char>(~byte)));
  }
  return text;
}

TEST(ProgramMarker, FoundOnlyWhereTheWholeMarkerLiesBeforeAnyTrailer) {
  const std::string marker = plain_marker();
  const std::string trailer = "\nConfig!" + std::string(record_size, '\0');
  // The length of 8 keeps the NUL inside the text, showing that the search does not stop at one.
  const std::string mid_image = std::string("ELF\0head", 8) + marker + "tail\x01";
  const std::string before_trailer = "x" + marker + trailer;
  // The ten matching bytes must not make the search skip the complete marker that starts right
  // behind them.
  const std::string partial_first = marker.substr(0, 10) + marker;
  std::string one_off = marker;
  one_off.back() = static_cast<char>(one_off.back() ^ 1);
  const std::string cut_at_end = "x" + marker.substr(0, marker.size() - 1);
  // A bbs_name long enough to hold the marker, inside a trailer.
  std::string record_with_marker(record_size, '\0');
  record_with_marker.replace(3, marker.size(), marker);
  // The marker starts at 300 + 8 + 3 = 311, inside the last 177 bytes. A name stored in the
  // configuration must not make a file count as the program.
  const std::string in_trailer = std::string(300, 'x') + "\nConfig!" + record_with_marker;
  struct Case {
    const char* what;
    // The cases refer to the strings above without copying them, so those must outlive the array.
    const std::string& image;
    bool expected;
  };
  const std::string empty;
  const Case cases[] = {
      // found
      {"marker alone", marker, true},
      {"marker mid-image", mid_image, true},
      {"marker before a trailer", before_trailer, true},
      {"a partial match first", partial_first, true},
      // not found
      {"empty image", empty, false},
      {"last byte differs", one_off, false},
      {"marker cut at the end", cut_at_end, false},
      {"marker only inside the stored record", in_trailer, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(holds_program_marker(c.image), c.expected);
  }
}

// The opened check on zamcfg shows that its negative answer comes from the contents and not from a
// file that could not be read. /proc/self/exe is this test program itself, which holds the
// inverted bytes only.
TEST(ProgramMarker, TheBuiltZamHoldsItAndZamcfgDoesNot) {
  EXPECT_TRUE(check_program_file(test::zam_binary()).is_program);
  ProgramFileCheck zamcfg = check_program_file(test::zamcfg_binary());
  EXPECT_TRUE(zamcfg.opened);
  EXPECT_FALSE(zamcfg.is_program);
  EXPECT_FALSE(check_program_file("/proc/self/exe").is_program);
}

TEST(ProgramMarker, SurvivesStrip) {
  test::TempDir dir;
  const std::string stripped = dir / "zam";
  test::copy_file(test::zam_binary(), stripped);
  // The quotes protect blanks in the temporary path from the shell. When strip is missing or
  // fails, the test is skipped.
  if (std::system(("strip '" + stripped + "'").c_str()) != 0) {
    GTEST_SKIP() << "no strip";
  }
  // Without this check the test would also pass if strip had removed nothing.
  ASSERT_LT(test::read_file(stripped).size(), test::read_file(test::zam_binary()).size());
  EXPECT_TRUE(check_program_file(stripped).is_program);
}

// A file that cannot be opened is told apart from one without the marker by opened and by an error
// made of the path and the system's message.
TEST(ProgramMarker, UnreadableFileSaysWhy) {
  test::TempDir dir;
  ProgramFileCheck check = check_program_file(dir / "missing");
  EXPECT_FALSE(check.opened);
  EXPECT_EQ(check.error, dir / "missing" + ": No such file or directory");
}

}  // namespace
}  // namespace zam::config
