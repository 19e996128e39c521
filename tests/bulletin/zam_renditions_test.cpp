// The real zam asked for renditions on its command line, without a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "board.h"
#include "bulletin/renditions/utf8_rendition.h"
#include "child_process.h"
#include "outside_tools.h"
#include "user_records.h"

namespace zam::bulletin {
namespace {

// A board of layout 2 with two new users, its bulletins in C:\OUT.
class RenditionsBoard : public test::Board {
 public:
  RenditionsBoard() : Board(2) {
    write_users({
        {"ALICE SMITH", "Portland, OR", test::first_call_days_ago(3, 2), 5, 10},
        {"BOB ADAMS", "Salem, OR", test::first_call_days_ago(0, 2), 1, 10},
    });
  }
  test::ChildResult zam(const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& extra_env = {}) const {
    test::ChildOptions options;
    options.argv = {program()};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.env = env();
    options.env.insert(extra_env.begin(), extra_env.end());
    return test::run_child(options);
  }
};

// The preview: the ANSI bulletin in UTF-8 on standard output in place of the
// final screen, and no file written.
TEST(ZamRenditions, ADryRunPreviewsTheBulletinOnStandardOutput) {
  RenditionsBoard board;
  ASSERT_EQ(board.zam({"-q"}).exit_code, 0);
  const std::string ansi = test::read_file(board.ansi_bulletin());
  test::set_old_times(board.ansi_bulletin());
  const long long mtime = test::mtime_ns(board.ansi_bulletin());

  const test::ChildResult result = board.zam({"--dry-run", "--utf8", "-"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, utf8_rendition(ansi));
  EXPECT_EQ(test::mtime_ns(board.ansi_bulletin()), mtime);
  EXPECT_EQ(test::list_dir(board.out_dir()), (std::vector<std::string>{"NEW.ANS", "NEW.TXT"}));
  std::string before;
  EXPECT_EQ(test::run_summary(result.err, &before),
            "exit code 0: 2 users listed; dry run, no file written; would write: "
            "C:\\OUT\\NEW.TXT, C:\\OUT\\NEW.ANS; written: standard output");
  EXPECT_NE(before.find("zam: dry run: would write ANSI bulletin C:\\OUT\\NEW.ANS (" +
                        board.ansi_bulletin() + "), " + std::to_string(ansi.size()) + " bytes\n"),
            std::string::npos)
      << before;
}

// The cron line of the README: every rendition beside the bulletins, and a
// quiet log.
TEST(ZamRenditions, EveryRenditionBesideTheBulletins) {
  RenditionsBoard board;
  test::make_dirs(board.path("WWW"));
  std::vector<std::string> args = {
      "-q",     "--utf8",           "C:\\WWW\\NEW.UTF", "--utf8-ascii=" + board.path("WWW/new.txt"),
      "--html", "C:\\WWW\\NEW.HTM", "--json",           "C:\\WWW\\NEW.JSN"};
  if (ZAM_HAS_PNG) {
    args.insert(args.end(), {"--png", "C:\\WWW\\NEW.PNG"});
  }
  const test::ChildResult result = board.zam(args);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "");
  std::string before;
  EXPECT_EQ(test::run_summary(result.err, &before),
            "exit code 0: 2 users listed; bulletins written: C:\\OUT\\NEW.TXT, C:\\OUT\\NEW.ANS; "
            "renditions written: C:\\WWW\\NEW.UTF, " +
                board.path("WWW/new.txt") + ", C:\\WWW\\NEW.HTM, C:\\WWW\\NEW.JSN" +
                (ZAM_HAS_PNG ? ", C:\\WWW\\NEW.PNG" : ""));
  EXPECT_EQ(before, "");
  EXPECT_EQ(test::read_file(board.path("WWW/NEW.UTF")),
            utf8_rendition(test::read_file(board.ansi_bulletin())));
  EXPECT_EQ(test::read_file(board.path("WWW/new.txt")),
            utf8_rendition(test::read_file(board.ascii_bulletin())));
  EXPECT_NE(test::read_file(board.path("WWW/NEW.HTM")).find("BOB ADAMS"), std::string::npos);
  EXPECT_NE(test::read_file(board.path("WWW/NEW.JSN")).find("\"BOB ADAMS\""), std::string::npos);
  if (ZAM_HAS_PNG) {
    EXPECT_TRUE(test::read_file(board.path("WWW/NEW.PNG")).starts_with("\x89PNG\r\n\x1A\n"));
  }
}

// The JSON of a board whose list holds a name with controls in it, read by
// jq as a script would read it.
class JsonBoard : public RenditionsBoard {
 public:
  JsonBoard() {
    write_users({
        {"OLD TIMER", "Eugene, OR", test::first_call_long_ago(2), 9, 10},
        {"EVIL \x1B[2J\x07 NAME", "Salem\x01, OR", test::first_call_days_ago(1, 2), 3, 10},
        {"FLAGGED", "Bend, OR", test::first_call_days_ago(1, 2), 3, 10, 1, 1},
        {"BOB ADAMS", "Salem, OR", test::first_call_days_ago(0, 2), 1, 10},
    });
  }
  std::string json_path() const {
    return path("list.json");
  }
  std::string jq(const std::string& filter, const std::string& flags = "-r") const {
    return test::output_or_failure(test::run_tool({"jq", flags, filter, json_path()}));
  }
};

// What is shown is what the bulletins show, a '?' for each control byte; what
// is stored is every byte as the user file holds it; each user's record is
// its place in that file.
TEST(ZamRenditions, TheJsonShowsTheBulletinsTextsAndKeepsTheStoredOnes) {
  const JsonBoard board;
  const test::ChildResult result = board.zam({"-q", "--json", board.json_path()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(board.jq(".version, .count"), "2\n2\n");
  EXPECT_EQ(board.jq(".users | sort_by(.record)[] | \"\\(.record) \\(.name) / \\(.from)\""),
            "3 EVIL ?[2J? NAME / Salem?, OR\n5 BOB ADAMS / Salem, OR\n");
  EXPECT_NE(test::read_file(board.ansi_bulletin()).find("EVIL ?[2J? NAME"), std::string::npos);
  // jq prints the stored texts' bytes as they are.
  EXPECT_EQ(board.jq(".users | sort_by(.record)[] | (.stored // .).name, \"\\n\"", "-j"),
            "EVIL \x1B[2J\x07 NAME\nBOB ADAMS\n");
  EXPECT_EQ(board.jq(".users | sort_by(.record)[] | (.stored // .).from, \"\\n\"", "-j"),
            "Salem\x01, OR\nSalem, OR\n");
  // The record numbered n is the n'th of the file, GT's own being the first.
  const std::string file = test::read_file(board.user_file_path());
  const std::size_t size = static_cast<std::size_t>(test::user_record_size(2));
  const std::string records = board.jq(".users[] | .record");
  std::size_t at = 0;
  int seen = 0;
  for (std::size_t end = records.find('\n'); end != std::string::npos;
       at = end + 1, end = records.find('\n', at), ++seen) {
    const std::size_t number = std::stoul(records.substr(at, end - at));
    ASSERT_LE(number * size, file.size());
    const std::string stored_name = file.substr((number - 1) * size + 1, 30).c_str();
    EXPECT_EQ(board.jq(".users[] | select(.record == " + std::to_string(number) +
                           ") | (.stored // .).name, \"\\n\"",
                       "-j"),
              stored_name + "\n");
  }
  EXPECT_EQ(seen, 2);
}

// One instant, said in three zones: the same moment for a script that reads
// it, and each run's own local date.
TEST(ZamRenditions, TheJsonDatesTheRunWithTheZonesOffset) {
  if (ZAM_SANITIZED) {
    GTEST_SKIP() << "a sanitizer's run time must come before faketime's LD_PRELOAD";
  }
  const JsonBoard board;
  struct Case {
    const char* tz;
    const char* offset;
    const char* date;
  };
  const Case cases[] = {
      {"UTC0", "+00:00", "2027-01-04"},
      {"PST8PDT,M3.2.0,M11.1.0", "-08:00", "2027-01-03"},
      {"IST-5:30", "+05:30", "2027-01-04"},
  };
  // The offset read back by jq, whose own date reading knows only "Z".
  const std::string instant =
      ".generated_at as $t | ($t[0:19] + \"Z\" | fromdateiso8601) - (($t[19:20] + \"1\" | "
      "tonumber) * (($t[20:22] | tonumber) * 3600 + ($t[23:25] | tonumber) * 60))";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    test::ChildOptions options;
    options.argv = {test::tool_path("faketime"),
                    "2027-01-04 03:10:12 UTC",
                    board.program(),
                    "-q",
                    "--json",
                    board.json_path()};
    options.env = board.env();
    options.env["TZ"] = c.tz;
    options.env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
    options.env["PATH"] = "/usr/bin:/bin";  // for the date(1) that faketime reads its time with
    const test::ChildResult result = test::run_child(options);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(board.jq(instant), "1799032212\n");
    EXPECT_EQ(board.jq(".generated_at[19:]"), std::string(c.offset) + "\n");
    EXPECT_EQ(board.jq(".date, .window.last_day"), std::string(c.date) + "\n" + c.date + "\n");
  }
}

// A dry run is how a sysop tries the paths before cron runs them: each output
// is named by its absolute host path, and one that the run could not write
// is named with the reason, as the run itself would fail.
TEST(ZamRenditions, ADryRunNamesAbsolutePathsAndWhatWouldFail) {
  RenditionsBoard board;
  const std::string www = board.path("WWW");
  test::make_dirs(www);
  test::write_file(www + "/old.json", "yesterday's\n");
  ASSERT_EQ(chmod((www + "/old.json").c_str(), 0444), 0);
  const std::vector<std::string> args = {
      "--utf8", "dry/page.utf", "--utf8-ascii", "/nonexistent/dir/new.txt",
      "--html", "./page.html",  "--json",       "old.json"};
  test::ChildOptions options;
  options.argv = {board.program(), "--dry-run"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = board.env();
  options.cwd = www;
  const test::ChildResult dry = test::run_child(options);
  std::string before;
  EXPECT_EQ(test::run_summary(dry.err, &before),
            "exit code " + std::to_string(dry.exit_code) +
                ": 2 users listed; dry run, no file written; would write: C:\\OUT\\NEW.TXT, "
                "C:\\OUT\\NEW.ANS, ./page.html; would fail: dry/page.utf, "
                "/nonexistent/dir/new.txt, old.json");
  const std::string lines[] = {
      "zam: dry run: would fail to write UTF-8 bulletin dry/page.utf (" + www +
          "/dry/page.utf): the folder " + www + "/dry does not exist\n",
      "zam: dry run: would fail to write UTF-8 ASCII bulletin /nonexistent/dir/new.txt: the "
      "folder /nonexistent/dir does not exist\n",
      "zam: dry run: would fail to write JSON list old.json (" + www +
          "/old.json): the file is read-only\n",
      "zam: dry run: would write web page ./page.html (" + www + "/page.html), ",
  };
  for (const std::string& line : lines) {
    EXPECT_NE(before.find(line), std::string::npos) << line << "\nin:\n" << before;
  }
  EXPECT_EQ(test::list_dir(www), std::vector<std::string>{"old.json"});
  // The run itself fails on the same three, and ends as the dry run did.
  options.argv.erase(options.argv.begin() + 1);
  const test::ChildResult run = test::run_child(options);
  EXPECT_EQ(run.exit_code, dry.exit_code);
  EXPECT_EQ(test::run_summary(run.err, &before),
            "exit code " + std::to_string(run.exit_code) +
                ": 2 users listed; bulletins written: C:\\OUT\\NEW.TXT, C:\\OUT\\NEW.ANS; "
                "renditions written: ./page.html; not written: dry/page.utf, "
                "/nonexistent/dir/new.txt, old.json");
}

// A folder that takes no new file, here on a file system mounted read-only,
// where even root cannot write.
TEST(ZamRenditions, ADryRunNamesAFolderThatCannotBeWritten) {
  if (!test::can_mount_tmpfs()) {
    GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace here";
  }
  RenditionsBoard board;
  const test::TempDir mount_point;
  const test::TempDir results;
  const std::string script = R"(
mount -t tmpfs -o ro tmpfs "$1" || exit 99
"$3" --dry-run --html "$1/page.html" > /dev/null 2> "$2/stderr"
)";
  const test::ChildResult r = test::run_in_mount_namespace(
      script, {mount_point.path(), results.path(), board.program()}, board.env());
  // zam's own code: the one the real run would end with.
  ASSERT_EQ(r.exit_code, 7) << r.err;
  const std::string err = test::read_file(results.path() + "/stderr");
  EXPECT_NE(err.find("zam: dry run: would fail to write web page " + mount_point.path() +
                     "/page.html: the folder " + mount_point.path() +
                     " cannot be written: Read-only file system\n"),
            std::string::npos)
      << err;
}

// Standard output that takes nothing: the rendition is named like a bulletin
// that cannot be written, the bulletins are written all the same, and the
// exit code says that one output is missing.
TEST(ZamRenditions, StandardOutputThatCannotBeWrittenIsNamed) {
  RenditionsBoard board;
  test::ChildOptions options;
  options.argv = {"/bin/sh", "-c", "exec \"$0\" --json - >/dev/full", board.program()};
  options.env = board.env();
  const test::ChildResult result = test::run_child(options);
  EXPECT_EQ(result.exit_code, 7) << result.err;
  std::string before;
  EXPECT_EQ(test::run_summary(result.err, &before),
            "exit code 7: 2 users listed; bulletins written: C:\\OUT\\NEW.TXT, C:\\OUT\\NEW.ANS; "
            "no rendition written; not written: standard output");
  EXPECT_EQ(before, "zam: cannot write JSON list standard output: No space left on device\n");
  EXPECT_NE(test::read_file(board.ansi_bulletin()).find("BOB ADAMS"), std::string::npos);
}

#if ZAM_HAS_PNG
// libansilove, and the fifty libraries it needs, are loaded by the run that
// draws a picture and by no other: a run starts as fast as it always did.
TEST(ZamRenditions, OnlyARunThatDrawsAPictureLoadsLibansilove) {
  RenditionsBoard board;
  const std::map<std::string, std::string> show_loading = {{"LD_DEBUG", "files"}};
  const test::ChildResult plain = board.zam({"-q", "--html", board.path("new.html")}, show_loading);
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_NE(plain.err.find("file=libc.so"), std::string::npos) << "no LD_DEBUG output";
  EXPECT_EQ(plain.err.find("libansilove"), std::string::npos);
  const test::ChildResult picture = board.zam({"-q", "--png", board.path("new.png")}, show_loading);
  EXPECT_EQ(picture.exit_code, 0);
  EXPECT_NE(picture.err.find("file=libansilove.so"), std::string::npos);
}
#else
// A build without libansilove refuses --png before it reads or writes
// anything.
TEST(ZamRenditions, ABuildWithoutPngSupportRefusesPngAndWritesNothing) {
  RenditionsBoard board;
  const test::ChildResult result = board.zam({"--png", board.path("new.png")});
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(result.err,
            "zam: --png: this build has no PNG support (it was built without libansilove); "
            "nothing written\n");
  EXPECT_EQ(test::list_dir(board.out_dir()), std::vector<std::string>{});
}
#endif

}  // namespace
}  // namespace zam::bulletin
