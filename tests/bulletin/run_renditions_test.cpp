// Runs that ask for renditions, inside the test process: the console in
// memory, the board in a temporary directory, the clock pinned.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bulletin/renditions/ansi_interpreter.h"
#include "bulletin/renditions/html_rendition.h"
#include "bulletin/renditions/pc_palette.h"
#include "bulletin/renditions/png_rendition.h"
#include "bulletin/renditions/utf8_rendition.h"
#include "bulletin/run_bulletins.h"
#include "child_process.h"
#include "config/config_record.h"
#include "golden_cases.h"
#include "rendition_board.h"

namespace zam::bulletin {
namespace {

using test::fixture;
using Board = test::RenditionBoard;

test::GoldenCase golden(const char* name) {
  for (const test::GoldenCase& c : test::golden_cases()) {
    if (std::string(c.golden) == name) {
      return c;
    }
  }
  ADD_FAILURE() << "no golden case " << name;
  return test::golden_cases().front();
}

bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  Rgb at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// The PNG decoded by libpng; width 0 when it is not one.
Pixels decode_png(const std::string& bytes) {
  Pixels pixels;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    return pixels;
  }
  image.format = PNG_FORMAT_RGB;
  pixels.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr) == 0) {
    return pixels;
  }
  pixels.width = static_cast<int>(image.width);
  pixels.height = static_cast<int>(image.height);
  return pixels;
}

// The grid with every glyph a blank in the same colours.  Its picture shows
// at every cell's centre the background that libansilove paints there, which
// a glyph (a block, a line through the middle) would hide.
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

// Every cell of the picture whose centre is not the grid's background, as
// "row,column" (1-based); the first few.
std::vector<std::string> picture_differences(const std::string& png, const CellGrid& grid) {
  std::vector<std::string> differences;
  const Pixels pixels = decode_png(png);
  if (pixels.width != CellGrid::columns * 8 || pixels.height != grid.rows() * 16) {
    differences.push_back("size " + std::to_string(pixels.width) + "x" +
                          std::to_string(pixels.height) + " for " + std::to_string(grid.rows()) +
                          " rows");
    return differences;
  }
  for (int row = 0; row < grid.rows(); ++row) {
    for (int column = 0; column < CellGrid::columns; ++column) {
      if (pixels.at(column * 8 + 4, row * 16 + 8) != pc_colour(grid.at(row, column).bg) &&
          differences.size() < 10) {
        differences.push_back(std::to_string(row + 1) + "," + std::to_string(column + 1));
      }
    }
  }
  return differences;
}

// Every rendition of every golden board, written beside the bulletins, which
// stay byte for byte what they are without renditions.
TEST(RunRenditions, EveryGoldenBoardGivesEveryRendition) {
  for (const test::GoldenCase& c : test::golden_cases()) {
    Board board(c);
    RunRequest request;
    request.renditions = {"C:\\WEB\\NEW.UTF", board.path("WEB/new-ascii.utf"),
                          board.path("WEB/new.html"), "c:\\web\\NEW.JSON",
                          png_supported() ? board.path("WEB/new.png") : ""};
    const test::RunOutcome outcome = board.run(request);
    EXPECT_EQ(outcome.exit_code, 0) << c.golden << outcome.err;
    const std::string ascii = test::read_file(fixture(std::string(c.golden) + ".asc"));
    const std::string ansi = test::read_file(fixture(std::string(c.golden) + ".ans"));
    EXPECT_EQ(test::read_file(board.path("BBS/NEW.ASC")), ascii) << c.golden;
    EXPECT_EQ(test::read_file(board.path("BBS/NEW.ANS")), ansi) << c.golden;
    EXPECT_EQ(test::read_file(board.path("WEB/NEW.UTF")), utf8_rendition(ansi)) << c.golden;
    EXPECT_EQ(test::read_file(board.path("WEB/new-ascii.utf")), utf8_rendition(ascii)) << c.golden;
    const std::string page = test::read_file(board.path("WEB/new.html"));
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>")) << c.golden;
    // The art, written a block of rows at a time, is the whole grid's, and
    // the table follows it.
    const CellGrid page_grid = interpret_ansi(ansi);
    std::string art = "<pre aria-hidden=\"true\">";
    append_html_art(art, page_grid, 0, page_grid.rows());
    art += "</pre></div>\n<div class=\"list\"";
    EXPECT_NE(page.find(art), std::string::npos) << c.golden;
    EXPECT_TRUE(page.ends_with("</table>\n</div>\n</main>\n</body>\n</html>\n")) << c.golden;
    // The JSON, written into the page's folder under a DOS name, is linked by its file name.
    EXPECT_NE(page.find("<a href=\"NEW.JSON\" type=\"application/json\">"), std::string::npos)
        << c.golden;
    EXPECT_TRUE(test::read_file(board.path("WEB/NEW.JSON")).starts_with("{")) << c.golden;
    if (png_supported()) {
      const CellGrid grid = interpret_ansi(ansi);
      const PngPicture picture = png_rendition(grid);
      ASSERT_TRUE(picture.ok) << picture.error;
      EXPECT_EQ(test::read_file(board.path("WEB/new.png")), picture.bytes) << c.golden;
      const PngPicture backgrounds = png_rendition(blanked(grid));
      ASSERT_TRUE(backgrounds.ok) << backgrounds.error;
      EXPECT_EQ(picture_differences(backgrounds.bytes, grid), std::vector<std::string>{})
          << c.golden;
    }
    std::string before;
    const std::string web = board.path("WEB/");
    EXPECT_EQ(test::run_summary(outcome.err, &before),
              "exit code 0: " + std::to_string(test::count_substr(ansi, "\xDB\x1B[K\r\n") - 3) +
                  " users listed; bulletins written: C:\\BBS\\NEW.ASC, C:\\BBS\\NEW.ANS; "
                  "renditions written: C:\\WEB\\NEW.UTF, " +
                  web + "new-ascii.utf, " + web + "new.html, c:\\web\\NEW.JSON" +
                  (png_supported() ? ", " + web + "new.png" : ""))
        << c.golden;
    EXPECT_EQ(before, "") << c.golden;
  }
}

// The page links to the JSON only where a visitor's browser finds it: a file
// of the same run in the page's own folder.
TEST(RunRenditions, ThePageLinksToTheJsonWrittenBesideIt) {
  struct Case {
    const char* html;
    const char* json;
    const char* link;  // nullptr: none
  };
  const Case cases[] = {
      {"C:\\WEB\\NEW.HTM", "C:\\WEB\\LIST 1.JSON", "LIST%201.JSON"},
      {"C:\\WEB\\NEW.HTM", "C:\\BBS\\NEW.JSON", nullptr},
      {"C:\\WEB\\NEW.HTM", "-", nullptr},
      {"C:\\WEB\\NEW.HTM", "", nullptr},
  };
  for (const Case& c : cases) {
    Board board(golden("l2_8bit"));
    RunRequest request;
    request.renditions.html = c.html;
    request.renditions.json = c.json;
    const test::RunOutcome outcome = board.run(request);
    EXPECT_EQ(outcome.exit_code, 0) << c.json << outcome.err;
    const std::string page = test::read_file(board.path("WEB/NEW.HTM"));
    if (c.link != nullptr) {
      EXPECT_NE(page.find(std::string("<a href=\"") + c.link + "\" type=\"application/json\">"),
                std::string::npos)
          << c.json;
    } else {
      EXPECT_EQ(page.find("<a "), std::string::npos) << c.json;
    }
  }
}

// A rendition is made from its bulletin's bytes, which are made in memory
// when that bulletin is not written.
TEST(RunRenditions, BulletinsThatAreNoneAreMadeInMemory) {
  Board board(golden("l2_8bit"));
  config::set_field_text(board.record().ascii_path, "NONE");
  config::set_field_text(board.record().ansi_path, "none");
  RunRequest request;
  request.renditions.utf8 = "C:\\WEB\\NEW.UTF";
  request.renditions.utf8_ascii = "C:\\WEB\\NEW.UTA";
  const test::RunOutcome outcome = board.run(request);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(test::list_dir(board.path("BBS")), std::vector<std::string>{});
  EXPECT_EQ(test::read_file(board.path("WEB/NEW.UTF")),
            utf8_rendition(test::read_file(fixture("l2_8bit.ans"))));
  EXPECT_EQ(test::read_file(board.path("WEB/NEW.UTA")),
            utf8_rendition(test::read_file(fixture("l2_8bit.asc"))));
  std::string before;
  EXPECT_EQ(test::run_summary(outcome.err, &before),
            "exit code 0: 15 users listed; no bulletin written; renditions written: "
            "C:\\WEB\\NEW.UTF, C:\\WEB\\NEW.UTA");
  EXPECT_EQ(before, "");
}

// A rendition whose path names a file that no output may replace, or another
// output of the run, is refused with the reason; the rest of the run goes on.
TEST(RunRenditions, ARenditionOnAnotherOutputOrOnGtsFilesIsRefused) {
  struct Case {
    RenditionPaths asked;
    std::string refused;  // the line on standard error
    std::string
        summary;  // after "15 users listed; bulletins written: C:\BBS\NEW.ASC, C:\BBS\NEW.ANS; "
  };
  const std::string c = "(C_DIR/";
  const Case cases[] = {
      // The bulletins, by another spelling of the path.
      {{"c:\\bbs\\new.ans", "", "", "", ""},
       "zam: cannot write UTF-8 bulletin c:\\bbs\\new.ans (C_DIR/BBS/new.ans): it is the same file "
       "as the ANSI bulletin",
       "no rendition written; not written: c:\\bbs\\new.ans"},
      {{"", "C_DIR/BBS/NEW.ASC", "", "", ""},
       "zam: cannot write UTF-8 ASCII bulletin C_DIR/BBS/NEW.ASC: it is the same file as the "
       "ASCII bulletin",
       "no rendition written; not written: C_DIR/BBS/NEW.ASC"},
      // Another rendition of the same run.
      {{"", "", "C:\\WEB\\LIST", "C:\\WEB\\LIST", ""},
       "zam: cannot write JSON list C:\\WEB\\LIST (C_DIR/WEB/LIST): it is the same file as the "
       "web page",
       "renditions written: C:\\WEB\\LIST; not written: C:\\WEB\\LIST"},
      // Standard output, taken twice.
      {{"-", "", "", "-", ""},
       "zam: cannot write JSON list standard output: the UTF-8 bulletin takes it already",
       "renditions written: standard output; not written: -"},
      // GT's own files, by name and through a symbolic link.
      {{"", "", "C:\\GT\\_USER.CTL", "", ""},
       "zam: cannot write web page C:\\GT\\_USER.CTL (C_DIR/GT/_USER.CTL): it is GT's user file, "
       "which zam only reads",
       "no rendition written; not written: C:\\GT\\_USER.CTL"},
      {{"", "", "", "C:\\WEB\\LINK", ""},
       "zam: cannot write JSON list C:\\WEB\\LINK (C_DIR/WEB/LINK): it is GT's configuration "
       "file, which zam only reads",
       "no rendition written; not written: C:\\WEB\\LINK"},
      // A drive that is not there.
      {{"", "", "", "Q:\\LIST.JSN", ""},
       "zam: cannot write JSON list Q:\\LIST.JSN: drive Q: is not mapped (set ZAM_DRIVE_Q to a "
       "directory)",
       "no rendition written; not written: Q:\\LIST.JSN"},
  };
  for (const Case& test_case : cases) {
    Board board(golden("l2_8bit"));
    ASSERT_EQ(symlink(board.gt_cnf().c_str(), board.path("WEB/LINK").c_str()), 0);
    const std::string user_file = test::read_file(board.user_file_path());
    const auto with_dir = [&board](std::string text) {
      for (std::size_t at = text.find("C_DIR"); at != std::string::npos; at = text.find("C_DIR")) {
        text.replace(at, 5, board.drive_c());
      }
      return text;
    };
    RunRequest request;
    request.renditions = test_case.asked;
    request.renditions.utf8_ascii = with_dir(request.renditions.utf8_ascii);
    const test::RunOutcome outcome = board.run(request);
    EXPECT_EQ(outcome.exit_code, 7) << test_case.refused;
    std::string before;
    EXPECT_EQ(test::run_summary(outcome.err, &before),
              "exit code 7: 15 users listed; bulletins written: C:\\BBS\\NEW.ASC, "
              "C:\\BBS\\NEW.ANS; " +
                  with_dir(test_case.summary));
    EXPECT_EQ(before, with_dir(test_case.refused) + "\n");
    EXPECT_EQ(test::read_file(board.user_file_path()), user_file);
    EXPECT_EQ(test::read_file(board.gt_cnf()), "");
    EXPECT_EQ(test::read_file(board.path("BBS/NEW.ANS")), test::read_file(fixture("l2_8bit.ans")));
  }
}

// A rendition that cannot be written is named like a bulletin; the others
// are written and the exit code is 7, as for a bulletin.
TEST(RunRenditions, ARenditionThatCannotBeWrittenIsNamed) {
  Board board(golden("l1_8bit"));
  RunRequest request;
  request.renditions.html = "C:\\NOPE\\NEW.HTM";
  request.renditions.json = "C:\\WEB\\NEW.JSN";
  const test::RunOutcome outcome = board.run(request);
  EXPECT_EQ(outcome.exit_code, 7);
  std::string before;
  EXPECT_EQ(test::run_summary(outcome.err, &before),
            "exit code 7: 15 users listed; bulletins written: C:\\BBS\\NEW.ASC, "
            "C:\\BBS\\NEW.ANS; renditions written: C:\\WEB\\NEW.JSN; not written: "
            "C:\\NOPE\\NEW.HTM");
  EXPECT_EQ(before, "zam: cannot write web page C:\\NOPE\\NEW.HTM (" + board.path("NOPE/NEW.HTM") +
                        "): " + board.path("NOPE") + ": No such file or directory\n");
  EXPECT_TRUE(test::read_file(board.path("WEB/NEW.JSN")).starts_with("{"));
  EXPECT_FALSE(exists(board.path("NOPE")));
}

// A dry run writes no file and leaves yesterday's as they were; it says
// what it would have written, and where.
TEST(RunRenditions, ADryRunWritesNoFileAndSaysWhatItWouldHaveWritten) {
  Board board(golden("l1_8bit"));
  test::write_file(board.path("BBS/NEW.ANS"), "yesterday");
  test::set_old_times(board.path("BBS/NEW.ANS"));
  const long long mtime = test::mtime_ns(board.path("BBS/NEW.ANS"));
  RunRequest request;
  request.dry_run = true;
  request.renditions.utf8 = "C:\\WEB\\NEW.UTF";
  request.renditions.json = "C:\\BBS\\NEW.ANS";  // refused all the same
  const test::RunOutcome outcome = board.run(request);
  // What the real run would end with.
  EXPECT_EQ(outcome.exit_code, 7);
  EXPECT_EQ(test::list_dir(board.path("BBS")), std::vector<std::string>{"NEW.ANS"});
  EXPECT_EQ(test::list_dir(board.path("WEB")), std::vector<std::string>{});
  EXPECT_EQ(test::read_file(board.path("BBS/NEW.ANS")), "yesterday");
  EXPECT_EQ(test::mtime_ns(board.path("BBS/NEW.ANS")), mtime);
  const std::string ascii = test::read_file(fixture("l1_8bit.asc"));
  const std::string ansi = test::read_file(fixture("l1_8bit.ans"));
  std::string before;
  EXPECT_EQ(test::run_summary(outcome.err, &before),
            "exit code 7: 15 users listed; dry run, no file written; would write: "
            "C:\\BBS\\NEW.ASC, C:\\BBS\\NEW.ANS, C:\\WEB\\NEW.UTF; would fail: "
            "C:\\BBS\\NEW.ANS");
  EXPECT_EQ(before, "zam: cannot write JSON list C:\\BBS\\NEW.ANS (" + board.path("BBS/NEW.ANS") +
                        "): it is the same file as the ANSI bulletin\n"
                        "zam: dry run: would write ASCII bulletin C:\\BBS\\NEW.ASC (" +
                        board.path("BBS/NEW.ASC") + "), " + std::to_string(ascii.size()) +
                        " bytes\n"
                        "zam: dry run: would write ANSI bulletin C:\\BBS\\NEW.ANS (" +
                        board.path("BBS/NEW.ANS") + "), " + std::to_string(ansi.size()) +
                        " bytes\n"
                        "zam: dry run: would write UTF-8 bulletin C:\\WEB\\NEW.UTF (" +
                        board.path("WEB/NEW.UTF") + "), " +
                        std::to_string(utf8_rendition(ansi).size()) + " bytes\n");
}

// "-" puts a rendition on standard output in place of the final screen,
// also in a dry run.
TEST(RunRenditions, StandardOutputTakesTheRenditionInPlaceOfTheFinalScreen) {
  Board board(golden("l2_december"));
  RunRequest request;
  request.dry_run = true;
  request.renditions.utf8 = "-";
  const test::RunOutcome outcome = board.run(request);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.out, utf8_rendition(test::read_file(fixture("l2_december.ans"))));
  EXPECT_EQ(test::list_dir(board.path("BBS")), std::vector<std::string>{});
  std::string before;
  EXPECT_EQ(test::run_summary(outcome.err, &before),
            "exit code 0: 13 users listed; dry run, no file written; would write: "
            "C:\\BBS\\NEW.ASC, C:\\BBS\\NEW.ANS; written: standard output");
}

}  // namespace
}  // namespace zam::bulletin
