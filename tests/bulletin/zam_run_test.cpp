// The real program: a board on drive C:, settings stored with zamcfg, zam run
// without a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "board.h"
#include "bulletin/ascii_bulletin.h"
#include "bulletin/bulletin_text.h"
#include "child_process.h"
#include "config/config_record.h"

namespace zam::bulletin {
namespace {

// A user of layout 2 who first called days_ago days before today.
test::UserSpec user(std::string name,
                    std::string city,
                    int days_ago,
                    std::int16_t calls,
                    std::uint32_t level = 10) {
  // The date is worked out from today at each run, so a user stays equally new whenever the test
  // runs.
  return {std::move(name), std::move(city), test::first_call_days_ago(days_ago, 2), calls, level};
}

// Must use the same layout as user(), or the expected rows would not match the stored dates.
std::string days_ago_text(int days_ago) {
  return test::first_call_days_ago(days_ago, 2);
}

// A board of layout 2 with a C:\BBS for the bulletins.
class ZamBoard : public test::Board {
 public:
  // The folder has to exist before a run: zam does not create a missing one, as the C:\NOPE test
  // shows.
  ZamBoard() : Board(2) {
    test::make_dirs(path("BBS"));
  }
  // The limit is handed on to run_zam; a bulletin that outgrows it fails with "File too large".
  test::ChildResult run(std::optional<long> file_size_limit = std::nullopt) const {
    return run_zam({}, "", file_size_limit);
  }
};

// Five users are stored and three are expected: OLD TIMER, who first called 300 days ago, and
// SYSOP, at level 200, must both be missing. The file order differs from the sorted one, so a run
// that did not sort would fail too.
TEST(ZamRun, WritesBothBulletinsAndShowsTheSummary) {
  ZamBoard board;
  board.write_users({
      user("JOHN VAN DYKE", "Springfield, IL", 3, 12),
      user("ALICE SMITH", "Portland, OR", 10, 5),
      user("OLD TIMER", "Kingman, AZ", 300, 99),
      user("SYSOP", "Back Room", 1, 900, 200),
      user("BOB ADAMS", "Salem, OR", 0, 1),
  });
  board.set({"gt_version=2", "sort_order=1", "ascii_path=C:\\BBS\\NEW.TXT",
             "ansi_path=C:\\BBS\\NEW.ANS", "bbs_name=Test Board"});
  const test::ChildResult result = board.run();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::string before_summary;
  EXPECT_EQ(test::run_summary(result.err, &before_summary),
            "exit code 0: 3 users listed; bulletins written: C:\\BBS\\NEW.TXT, C:\\BBS\\NEW.ANS")
      << result.err;
  // Nothing may precede the summary on standard error when a run succeeds.
  EXPECT_EQ(before_summary, "");
  EXPECT_NE(result.out.find("3 New Users Added To"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Thank You For Using ZAM 2.00"), std::string::npos) << result.out;

  // The expected text is built with the program's own writing functions, so this checks which
  // users are listed, their order and the stored settings, not the look of a row. The record must
  // carry the same bulletin board name as the settings above, because the header is made from it.
  config::ConfigRecord record = config::default_config();
  config::set_field_text(record.bbs_name, "Test Board");
  std::string expected;
  write_ascii_header(expected, record, make_title_line(record));
  // Order 1 goes by what follows the first blank: ADAMS, SMITH, VAN DYKE.
  for (const BulletinEntry& entry : {
           BulletinEntry{"BOB ADAMS", "Salem, OR", days_ago_text(0), 1},
           BulletinEntry{"ALICE SMITH", "Portland, OR", days_ago_text(10), 5},
           BulletinEntry{"JOHN VAN DYKE", "Springfield, IL", days_ago_text(3), 12},
       }) {
    write_ascii_row(expected, entry, gt::UserFileLayout::layout2, '8');
  }
  write_ascii_footer(expected, '8');
  // The whole file is compared, in the form dos_text gives it, so a stray byte before or after the
  // rows would also fail.
  EXPECT_EQ(test::read_file(board.path("BBS/NEW.TXT")), dos_text(expected));
  const std::string ansi = test::read_file(board.path("BBS/NEW.ANS"));
  EXPECT_NE(ansi.find("JOHN VAN DYKE"), std::string::npos);
  // The last four bytes are the ANSI reset sequence, which keeps the bulletin's colours from
  // running on into whatever is shown next.
  EXPECT_EQ(ansi.substr(ansi.size() - 4), "\x1B[0m");
}

// C:\NOPE is not created, so the first bulletin fails. The second must be written all the same,
// and exit code 7 reports that one is missing.
TEST(ZamRun, AnUnwritableBulletinIsNamedOnStandardError) {
  ZamBoard board;
  board.write_users({user("BOB ADAMS", "Salem, OR", 0, 1)});
  board.set({"gt_version=2", "ascii_path=C:\\NOPE\\NEW.TXT", "ansi_path=C:\\BBS\\NEW.ANS"});
  const test::ChildResult result = board.run();
  EXPECT_EQ(result.exit_code, 7);
  EXPECT_NE(result.out.find("1 New Users Added To"), std::string::npos) << result.out;
  std::string before_summary;
  EXPECT_EQ(test::run_summary(result.err, &before_summary),
            "exit code 7: 1 user listed; bulletins written: C:\\BBS\\NEW.ANS; not written: "
            "C:\\NOPE\\NEW.TXT")
      << result.err;
  // The message gives the path as configured, then the host path it stands for, and then the
  // folder that is missing.
  EXPECT_EQ(before_summary, "zam: cannot write ASCII bulletin C:\\NOPE\\NEW.TXT (" +
                                board.path("NOPE/NEW.TXT") + "): " + board.path("NOPE") +
                                ": No such file or directory\n");
  EXPECT_NE(test::read_file(board.path("BBS/NEW.ANS")).find("BOB ADAMS"), std::string::npos);
}

// A write that fails part way keeps yesterday's bulletin and leaves no
// temporary file behind.
TEST(ZamRun, AFailedWriteKeepsYesterdaysBulletin) {
  ZamBoard board;
  std::vector<test::UserSpec> users;
  for (int i = 0; i < 200; ++i) {
    // The remainder keeps the first calls within 0 to 19 days ago, so all 200 users are listed and
    // the bulletins grow long.
    users.push_back(user("USER NUMBER " + std::to_string(i), "Somewhere", i % 20, 1));
  }
  board.write_users(users);
  board.set({"gt_version=2", "ascii_path=C:\\BBS\\NEW.TXT", "ansi_path=C:\\BBS\\NEW.ANS"});
  test::write_file(board.path("BBS/NEW.ANS"), "yesterday");
  // The limit must lie between the sizes of the two bulletins: NEW.TXT has to fit in 30000 bytes
  // and NEW.ANS has to exceed them. A change to the row format or to the number of users may call
  // for another limit.
  const test::ChildResult result = board.run(30000);  // the ANSI bulletin needs more
  EXPECT_EQ(result.exit_code, 7);
  EXPECT_NE(result.out.find("200 New Users Added To"), std::string::npos) << result.out;
  std::string before_summary;
  EXPECT_EQ(test::run_summary(result.err, &before_summary),
            "exit code 7: 200 users listed; bulletins written: C:\\BBS\\NEW.TXT; not written: "
            "C:\\BBS\\NEW.ANS")
      << result.err;
  EXPECT_EQ(before_summary, "zam: cannot write ANSI bulletin C:\\BBS\\NEW.ANS (" +
                                board.path("BBS/NEW.ANS") + "): File too large\n");
  EXPECT_EQ(test::read_file(board.path("BBS/NEW.ANS")), "yesterday");
  EXPECT_NE(test::read_file(board.path("BBS/NEW.TXT")).find("USER NUMBER 199"), std::string::npos);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(board.path("BBS"))) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is read in no particular order, hence the sort. A temporary file left behind would
  // appear as a third name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"NEW.ANS", "NEW.TXT"}));
}

TEST(ZamRun, NothingToDoAndMissingUserFile) {
  ZamBoard board;
  board.write_users({user("BOB ADAMS", "Salem, OR", 0, 1)});
  // Both spellings, NONE and none, must switch a bulletin off.
  board.set({"gt_version=2", "ascii_path=NONE", "ansi_path=none"});
  test::ChildResult result = board.run();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "Nothing To Do\n");

  // The board's user file is the one for layout 2, _USER.CTL. Version 1 makes zam look for
  // USER.CTL instead, which is not there, so the run stops with exit code 1.
  board.set({"gt_version=1", "ascii_path=C:\\BBS\\NEW.TXT"});
  result = board.run();
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("FATAL ERROR! - Unable To Open"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("C:\\GT\\USER.CTL"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Please Double Check Your GTPATH"), std::string::npos) << result.out;
  // The stream cannot open a file that does not exist, so this shows that the failed run left no
  // bulletin.
  EXPECT_FALSE(std::ifstream(board.path("BBS/NEW.TXT")).good());
}

// A log that gathers nightly runs: every line on standard error names the
// program, and a bulletin run's last line says how it ended, in one line.
TEST(ZamRun, EveryRunEndsItsLogWithOneSummaryLine) {
  // Each case's settings are stored over the common ones, and the files are removed after that,
  // just before the run.
  struct Case {
    const char* what;
    std::vector<std::string> settings;
    bool remove_gt_cnf;
    bool remove_user_file;
    std::vector<std::string> args;
    std::string summary;  // "" for none
  };
  // CONF is ignored and the bulletins are written as usual, whereas CONFIG opens the editor, which
  // is no bulletin run and so ends without a summary.
  const Case cases[] = {
      {"no GT.CNF", {}, true, false, {}, "exit code 3: no bulletins written"},
      {"no user file",
       {},
       false,
       true,
       {},
       "exit code 1: no bulletins written: cannot open the user file C:\\GT\\_USER.CTL"},
      {"both paths NONE",
       {"ascii_path=NONE", "ansi_path=NONE"},
       false,
       false,
       {},
       "exit code 0: nothing to do: both bulletin paths are NONE"},
      {"an argument that is no command word",
       {"ascii_path=NONE"},
       false,
       false,
       {"CONF"},
       "exit code 0: 1 user listed; bulletins written: C:\\BBS\\NEW.ANS"},
      {"the editor, with no keys", {}, false, false, {"CONFIG"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new board for each case, because a case may delete files or change settings that the next
    // one relies on.
    ZamBoard board;
    board.write_users({user("BOB ADAMS", "Salem, OR", 0, 1)});
    board.set({"ascii_path=C:\\BBS\\NEW.TXT", "ansi_path=C:\\BBS\\NEW.ANS"});
    if (!c.settings.empty()) {
      board.set(c.settings);
    }
    if (c.remove_gt_cnf) {
      // Done after the settings are stored, so that only the run itself finds the file gone.
      std::filesystem::remove(board.gt_cnf());
    }
    if (c.remove_user_file) {
      std::filesystem::remove(board.user_file_path());
    }
    const test::ChildResult result = board.run_zam(c.args);
    std::string before_summary;
    EXPECT_EQ(test::run_summary(result.err, &before_summary), c.summary) << result.err;
    std::size_t start = 0;
    // Takes standard error line by line, each ending at a newline, and checks the first five
    // characters, "zam: ". The loop ends when no further newline is found.
    for (std::size_t end; (end = result.err.find('\n', start)) != std::string::npos;
         start = end + 1) {
      EXPECT_EQ(result.err.substr(start, 5), "zam: ") << result.err.substr(start, end - start);
    }
    // The summary says only that the user file cannot be opened; the system's reason must stand in
    // a line before it.
    if (c.remove_user_file) {
      EXPECT_NE(before_summary.find("_USER.CTL: No such file or directory"), std::string::npos)
          << before_summary;
    }
  }
}

}  // namespace
}  // namespace zam::bulletin
