// The real zam asked for renditions on its command line, without a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "bulletin/renditions/utf8_rendition.h"
#include "child_process.h"

namespace zam::bulletin {
namespace {

// A board of layout 2 with two new users, its bulletins in C:\OUT.
class RenditionsBoard : public test::Board {
 public:
  RenditionsBoard() : Board(2) {
    write_users({
        {"ALICE SMITH", "Portland, OR", test::first_call_days_ago(3, 2), 5, 10},
        {  "BOB ADAMS",    "Salem, OR", test::first_call_days_ago(0, 2), 1, 10},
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
  const std::map<std::string, std::string> show_loading = {
      {"LD_DEBUG", "files"}
  };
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
