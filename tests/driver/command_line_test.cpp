// The command line and the messages of a run from cron, through the real
// program without a terminal: what the sysop finds in the log, and which
// files a refused command line leaves alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string shown(const std::vector<std::string>& args) {
  std::string text = "zam";
  for (const auto& a : args) {
    text += " '" + a + "'";
  }
  return text;
}

const std::string usage_on_stderr =
    "zam: usage: zam [OPTION]...     write the new-user bulletins\n"
    "zam:        zam CONFIG          open the configuration editor\n"
    "zam:        zam --help          this text (also -h and /?)\n"
    "zam:        zam --version       the version\n"
    "zam: see zam --help for the options\n";

// Yesterday's bulletins are there; a refused command line must not touch
// them, nor read anything, nor start the editor.
TEST(CommandLine, RefusedArgumentsWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const Case cases[] = {
      {{"--versoin"}, "unknown option --versoin"},
      {{"--CONFIG"}, "unknown option --CONFIG"},
      {{"CONFIG", "--x"}, "unknown option --x"},
      {{"-q", "--quiet=1", "-h"}, "--quiet takes no value"},
      {{"--html"}, "--html needs a PATH"},
      {{"--json", "--quiet"}, "--json needs a PATH"},
      {{"--json", "-", "--html", "-"},
       "--html - and --json - both ask for standard output; only one output may take it"},
      // The refusal stays one line that cannot drive the terminal.
      {{"--html\nERROR: something else"}, "unknown option --html\\nERROR: something else"},
      {{"--x\x1b[31mRED"}, "unknown option --x\\x1b[31mRED"},
      {{"--h\r\xc2\2332J"}, "unknown option --h\\r\\xc2\\x9b2J"},
      // One dash is refused the same way.
      {{"-n"}, "unknown option -n"},
      {{"-V"}, "unknown option -V"},
      {{"-versoin"}, "unknown option -versoin"},
  };
  Board board(1);
  board.write_users(new_users(1, 3));
  write_file(board.ascii_bulletin(), "yesterday\r\n");
  write_file(board.ansi_bulletin(), "yesterday\r\n");
  set_old_times(board.ascii_bulletin());
  set_old_times(board.ansi_bulletin());
  const long long ascii_time = mtime_ns(board.ascii_bulletin());
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.args));
    const ChildResult r = board.run_zam(c.args);
    EXPECT_EQ(r.exit_code, 5) << r.out << r.err;
    EXPECT_EQ(r.err, "zam: " + c.reason + "\n" + usage_on_stderr);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(board.ascii_bulletin()), "yesterday\r\n");
    EXPECT_EQ(read_file(board.ansi_bulletin()), "yesterday\r\n");
    EXPECT_EQ(mtime_ns(board.ascii_bulletin()), ascii_time);
    EXPECT_EQ(list_dir(board.out_dir()), (std::vector<std::string>{"NEW.ANS", "NEW.TXT"}));
  }
  // Refused before GT is looked for.
  auto env = board.env();
  env.erase("GTPATH");
  ChildOptions options;
  options.argv = {board.program(), "--versoin"};
  options.env = env;
  const ChildResult r = run_child(options);
  EXPECT_EQ(r.exit_code, 5) << r.out << r.err;
  EXPECT_TRUE(r.err.starts_with("zam: unknown option --versoin\n")) << r.err;
}

// The usage and the version said to have been written must have been.
TEST(CommandLine, HelpAndVersionFailOnAFullOutput) {
  Board board(1);
  for (const std::string arg : {"--help", "-h", "/?", "--version"}) {
    SCOPED_TRACE(arg);
    ChildOptions options;
    options.argv = {"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", board.program(), arg};
    options.env = board.env();
    const ChildResult r = run_child(options);
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_EQ(r.err, "zam: standard output: No space left on device\n");
    // And to a pipe they still succeed.
    const ChildResult ok = board.run_zam({arg});
    EXPECT_EQ(ok.exit_code, 0) << ok.err;
    EXPECT_NE(ok.out, "");
  }
}

// Every way a run can end is in the usage, the refusal of a dumb terminal
// and of a bad command line among them.
TEST(CommandLine, HelpListsEveryExitCode) {
  Board board(1);
  const ChildResult r = board.run_zam({"--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::size_t codes = r.out.find("\nExit codes:\n");
  ASSERT_NE(codes, std::string::npos) << r.out;
  const std::string list = r.out.substr(codes, r.out.find("\n\n", codes + 1) - codes);
  EXPECT_TRUE(contains(list,
                       "\n  4  the editor has no terminal and no more keys on standard input, or\n"
                       "     its terminal cannot place the cursor (TERM=dumb or unset)"))
      << list;
  EXPECT_TRUE(contains(list, "\n  5  the command line is refused")) << list;
  EXPECT_TRUE(contains(list, "\n  7  a bulletin or rendition asked for could not be written"))
      << list;
  EXPECT_TRUE(contains(list, "\n  8  the stored gt_version is neither 1 nor 2")) << list;
  for (const std::string option : {"-q, --quiet", "--dry-run", "--utf8 PATH", "--utf8-ascii PATH",
                                   "--html PATH", "--json PATH", "--png PATH"}) {
    EXPECT_TRUE(contains(r.out, "\n  " + option + " ")) << option;
  }
}

// The commonest cron mistake says so in the log, with the summary line of
// every other run that ends with code 3.
TEST(CronMessages, GtPathUnsetIsNamedOnStandardError) {
  Board board(1);
  auto env = board.env();
  env.erase("GTPATH");
  const std::string why =
      "zam: GTPATH is not set: set it to GT's home directory as a DOS path, such as "
      "GTPATH=C:\\GT\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string summary;  // "" for none: the editor was asked for
  };
  const Case cases[] = {
      {{}, "\nGTPATH Environment Variable Not Set\n", "exit code 3: no bulletins written"},
      {{"-q"}, "", "exit code 3: no bulletins written"},
      {{"CONFIG"}, "\nGTPATH Environment Variable Not Set\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.args));
    ChildOptions options;
    options.argv = {board.program()};
    options.argv.insert(options.argv.end(), c.args.begin(), c.args.end());
    options.env = env;
    const ChildResult r = run_child(options);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.out, c.out);
    std::string before;
    EXPECT_EQ(run_summary(r.err, &before), c.summary) << r.err;
    EXPECT_EQ(before, why);
  }
}

// A GTPATH that leads nowhere: the log names it as typed and as the thing
// to check; an empty one is as good as none.
TEST(CronMessages, AWrongGtPathIsNamedAsTyped) {
  Board board(1);
  const std::string host = board.path("x/NonExist/bbs/gt");
  struct Case {
    std::string gtpath;
    std::string out;
    std::string before;
  };
  const Case cases[] = {
      {"", "\nGTPATH Environment Variable Not Set\n",
       "zam: GTPATH is empty: set it to GT's home directory as a DOS path, such as "
       "GTPATH=C:\\GT\n"},
      {host, "\nUnable To Open " + host + "/GT.CNF\n",
       "zam: " + host + "/GT.CNF: No such file or directory; check GTPATH=" + host +
           ", GT's home directory\n"},
      {"C:\\Gt\\nope", "\nUnable To Open C:\\GT\\NOPE\\GT.CNF\n",
       "zam: " + board.path("GT/NOPE/GT.CNF") +
           ": No such file or directory; check GTPATH=C:\\Gt\\nope, GT's home directory\n"},
      {"Q:\\GT", "\nUnable To Open Q:\\GT\\GT.CNF\n",
       "zam: Q:\\GT\\GT.CNF: drive Q: is not mapped (set ZAM_DRIVE_Q to a directory); check "
       "GTPATH=Q:\\GT, GT's home directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gtpath);
    auto env = board.env();
    env["GTPATH"] = c.gtpath;
    ChildOptions options;
    options.argv = {board.program()};
    options.env = env;
    const ChildResult r = run_child(options);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_TRUE(contains(r.out, c.out)) << r.out;
    std::string before;
    EXPECT_EQ(run_summary(r.err, &before), "exit code 3: no bulletins written") << r.err;
    EXPECT_EQ(before, c.before);
  }
}

// A quiet run keeps the cron log to its lines on standard error.
TEST(CronMessages, QuietDropsTheFinalScreenOnly) {
  Board board(1);
  board.write_users(new_users(1, 2));
  const ChildResult loud = board.run_zam();
  ASSERT_EQ(loud.exit_code, 0) << loud.err;
  EXPECT_TRUE(contains(loud.out, "New Users Added To")) << loud.out;
  const std::string ascii = read_file(board.ascii_bulletin());
  const std::string ansi = read_file(board.ansi_bulletin());
  std::filesystem::remove(board.ascii_bulletin());
  std::filesystem::remove(board.ansi_bulletin());
  for (const std::string arg : {"-q", "--quiet"}) {
    SCOPED_TRACE(arg);
    const ChildResult r = board.run_zam({arg});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::string before;
    EXPECT_EQ(run_summary(r.err, &before),
              "exit code 0: 2 users listed; bulletins written: C:\\OUT\\NEW.TXT, C:\\OUT\\NEW.ANS");
    EXPECT_EQ(before, "");
    EXPECT_EQ(read_file(board.ascii_bulletin()), ascii);
    EXPECT_EQ(read_file(board.ansi_bulletin()), ansi);
  }
  // A quiet failure still says what failed.
  std::filesystem::remove(board.user_file_path());
  const ChildResult r = board.run_zam({"-q"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  std::string before;
  EXPECT_EQ(run_summary(r.err, &before),
            "exit code 1: no bulletins written: cannot open the user file C:\\GT\\USER.CTL");
  EXPECT_TRUE(contains(before, "USER.CTL: No such file or directory")) << before;
}

// A board of one GT version run with the other's setting: the log names the
// file that is there and the setting that reads it.
TEST(CronMessages, TheOtherVersionsUserFileIsNamed) {
  struct Case {
    int board_layout;
    const char* setting;
    std::string line;
    std::string summary;
  };
  const Case cases[] = {
      {2, "gt_version=1",
       "USER.CTL: No such file or directory; C:\\GT\\_USER.CTL is there, which gt_version=2 "
       "reads\n",
       "exit code 1: no bulletins written: cannot open the user file C:\\GT\\USER.CTL"},
      {1, "gt_version=2",
       "_USER.CTL: No such file or directory; C:\\GT\\USER.CTL is there, which gt_version=1 "
       "reads\n",
       "exit code 1: no bulletins written: cannot open the user file C:\\GT\\_USER.CTL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    Board board(c.board_layout);
    board.set({c.setting});
    const ChildResult r = board.run_zam({"-q"});
    EXPECT_EQ(r.exit_code, 1);
    std::string before;
    EXPECT_EQ(run_summary(r.err, &before), c.summary) << r.err;
    EXPECT_TRUE(before.starts_with("zam: /")) << before;
    EXPECT_TRUE(before.ends_with("/GT/" + c.line)) << before;
  }
  // Neither file there: no hint.
  Board board(1);
  std::filesystem::remove(board.user_file_path());
  const ChildResult r = board.run_zam({"-q"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(contains(r.err, " is there")) << r.err;
}

// A program file never set up, run from cron: the log says what is missing
// and how to put it there, before the editor's complaint.
TEST(CronMessages, AnUnconfiguredRunSaysHowToStoreSettings) {
  Board board(1);
  copy_file(zam_binary(), board.program());
  const ChildResult r = board.run_zam();
  EXPECT_EQ(r.exit_code, 4);
  std::string before;
  EXPECT_EQ(run_summary(r.err, &before), "exit code 4: no bulletins written") << r.err;
  const std::string path = std::filesystem::canonical(board.program()).string();
  EXPECT_EQ(before, "zam: no settings are stored in " + path +
                        " yet: store them with zam CONFIG in a terminal, or with zamcfg set " +
                        path +
                        " name=value... (see zamcfg --help)\n"
                        "zam: no keyboard: the configuration editor needs a terminal, or keys on "
                        "standard input\n");
  // With a key for the notice the editor opens, and leaving it says nothing
  // of the kind.
  const ChildResult left = board.run_zam({}, "\r\x1bY");
  EXPECT_EQ(left.exit_code, 0) << left.err;
  EXPECT_FALSE(contains(left.err, "no settings")) << left.err;
}

// Two spellings of one file: the ASCII bulletin is written and the summary
// does not call the same path both written and not written.
TEST(CronMessages, BothPathsNamingOneFile) {
  Board board(1);
  board.write_users(new_users(1, 1));
  board.set({"ascii_path=C:\\OUT\\SAME.TXT", "ansi_path=c:\\out\\..\\OUT\\same.txt"});
  const ChildResult r = board.run_zam({"-q"});
  EXPECT_EQ(r.exit_code, 7);
  std::string before;
  EXPECT_EQ(run_summary(r.err, &before),
            "exit code 7: 1 user listed; bulletins written: C:\\OUT\\SAME.TXT; not written: the "
            "ANSI bulletin, which names the ASCII bulletin's file")
      << r.err;
  EXPECT_TRUE(contains(before, "it is the same file as the ASCII bulletin")) << before;
  const std::string ascii = read_file(board.path("OUT/SAME.TXT"));
  EXPECT_TRUE(contains(ascii, "USER 000001")) << ascii;
  EXPECT_FALSE(contains(ascii, "\x1b[0;3") || contains(ascii, "\x1b[1;3")) << "no colours";
}

// The count of a big board's first night, on the closing screen and in the
// log, is the number of users listed.
TEST(CronMessages, MoreThan32767UsersAreCountedTrue) {
  Board board(1);
  board.write_users(new_users(1, 32768));
  board.set({"ansi_path=NONE"});
  const ChildResult r = board.run_zam();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "║         32768 New Users Added To ")) << r.out;
  std::string before;
  EXPECT_EQ(run_summary(r.err, &before),
            "exit code 0: 32768 users listed; bulletins written: C:\\OUT\\NEW.TXT");
}

// A run asked for an output it could not write says so in its exit code,
// and still writes every other output; a run asked for nothing is done.
TEST(CronMessages, AnOutputNotWrittenEndsWithItsOwnCode) {
  struct Case {
    std::vector<std::string> settings;
    std::vector<std::string> env_erased;
    int code;
    std::string summary;
    bool ansi_written;
  };
  const Case cases[] = {
      {{"ascii_path=C:\\MISSING\\NEW.TXT"},
       {},
       7,
       "exit code 7: 1 user listed; bulletins written: C:\\OUT\\NEW.ANS; not written: "
       "C:\\MISSING\\NEW.TXT",
       true},
      {{"ascii_path=C:\\MISSING\\NEW.TXT", "ansi_path=C:\\MISSING\\NEW.ANS"},
       {},
       7,
       "exit code 7: no bulletins written: none could be created; not written: "
       "C:\\MISSING\\NEW.TXT, C:\\MISSING\\NEW.ANS",
       false},
      // A host GTPATH with no drive mapped for the bulletins' DOS paths.
      {{},
       {"ZAM_DRIVE_C"},
       7,
       "exit code 7: no bulletins written: none could be created; not written: C:\\OUT\\NEW.TXT, "
       "C:\\OUT\\NEW.ANS",
       false},
      {{"ascii_path=NONE", "ansi_path=NONE"},
       {},
       0,
       "exit code 0: nothing to do: both bulletin paths are NONE",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.summary);
    Board board(1);
    board.write_users(new_users(1, 1));
    if (!c.settings.empty()) {
      board.set(c.settings);
    }
    auto env = board.env();
    for (const std::string& name : c.env_erased) {
      env["GTPATH"] = board.path("GT");
      env.erase(name);
    }
    ChildOptions options;
    options.argv = {board.program(), "-q"};
    options.env = env;
    const ChildResult r = run_child(options);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    std::string before;
    EXPECT_EQ(run_summary(r.err, &before), c.summary) << r.err;
    EXPECT_EQ(std::filesystem::exists(board.ansi_bulletin()), c.ansi_written);
  }
}

}  // namespace
}  // namespace zam::test
