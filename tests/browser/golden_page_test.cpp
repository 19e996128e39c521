// The web page and the picture of every golden board, as a real browser and
// libansilove draw them, against the cell grid they are made from
// (page_check.py).
#include <gtest/gtest.h>

#include <string>

#include "bulletin/renditions/ansi_interpreter.h"
#include "bulletin/renditions/png_rendition.h"
#include "child_process.h"
#include "emulated_screen.h"
#include "golden_cases.h"
#include "rendition_board.h"

namespace zam::bulletin {
namespace {

// A JSON string of UTF-8 text: quotes, backslashes and controls escaped.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// What page_check.py expects of each row: the grid's backgrounds, and the
// text that a terminal (libvterm) shows of the UTF-8 rendition.
std::string expected_rows(const CellGrid& grid, const std::string& utf8_rendition) {
  // One row more than the grid, for the line end after its last row.
  test::EmulatedScreen terminal(CellGrid::columns, grid.rows() + 1);
  terminal.write(utf8_rendition);
  std::string json = "{\"rows\": [\n";
  for (int row = 0; row < grid.rows(); ++row) {
    std::string backgrounds;
    for (int column = 0; column < CellGrid::columns; ++column) {
      backgrounds += static_cast<char>('0' + grid.at(row, column).bg);
    }
    json += std::string(row == 0 ? "" : ",\n") + "{\"bg\": \"" + backgrounds +
            "\", \"text\": " + json_string(terminal.row_text(row + 1)) + "}";
  }
  return json + "\n]}\n";
}

CellGrid blanked(const CellGrid& grid) {
  CellGrid blank = grid;
  for (int row = 0; row < grid.rows(); ++row) {
    for (int column = 0; column < CellGrid::columns; ++column) {
      Cell cell = grid.at(row, column);
      cell.glyph = ' ';
      blank.paint(row, column, cell);
    }
  }
  return blank;
}

TEST(GoldenPages, ChromiumShowsTheGridAndItsTextAndAgreesWithThePicture) {
  if (std::string(ZAM_CHROMIUM).empty()) {
    GTEST_SKIP() << "no chromium (Debian package chromium; ./scripts/check installs it)";
  }
  for (const test::GoldenCase& c : test::golden_cases()) {
    test::RenditionBoard board(c);
    RunRequest request;
    request.renditions.utf8 = "C:\\WEB\\NEW.UTF";
    request.renditions.html = "C:\\WEB\\NEW.HTM";
    const test::RunOutcome outcome = board.run(request);
    ASSERT_EQ(outcome.exit_code, 0) << c.golden << outcome.err;
    const CellGrid grid = interpret_ansi(test::read_file(board.path("BBS/NEW.ANS")));
    test::write_file(board.path("WEB/expected.json"),
                     expected_rows(grid, test::read_file(board.path("WEB/NEW.UTF"))));
    test::ChildOptions check;
    check.argv = {ZAM_PYTHON, ZAM_PAGE_CHECK, board.path("WEB/expected.json"), "--page",
                  board.path("WEB/NEW.HTM")};
    if (png_supported()) {
      const PngPicture backgrounds = png_rendition(blanked(grid));
      ASSERT_TRUE(backgrounds.ok) << backgrounds.error;
      test::write_file(board.path("WEB/backgrounds.png"), backgrounds.bytes);
      check.argv.insert(check.argv.end(), {"--picture", board.path("WEB/backgrounds.png")});
    }
    check.env = {{"PATH", ZAM_CHROMIUM_DIR ":/usr/bin:/bin"}, {"HOME", board.base()}};
    check.timeout_ms = 90000;
    const test::ChildResult result = test::run_child(check);
    EXPECT_EQ(result.exit_code, 0) << c.golden << "\n" << result.err << result.out;
    EXPECT_FALSE(result.timed_out) << c.golden;
  }
}

}  // namespace
}  // namespace zam::bulletin
