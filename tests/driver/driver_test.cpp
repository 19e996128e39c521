// Start-up and dispatch through the real program, run as a child without a
// terminal: the exit codes and messages of each way the program can end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "config/config_record.h"

namespace zam::test {
namespace {

const std::string no_gtpath_message = "\nGTPATH Environment Variable Not Set\n";

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A copy of the program file, with or without a stored configuration, and
// drive C: holding C:\GT\GT.CNF.
class Board {
 public:
  explicit Board(std::optional<char> gt_version, const std::string& gt_cnf = "NODES=1\r\n") {
    make_dirs(dir_ / "c/GT");
    write_file(dir_ / "c/GT/GT.CNF", gt_cnf);
    copy_file(zam_binary(), program());
    if (gt_version) {
      config::ConfigRecord record = config::default_config();
      record.gt_version = *gt_version;
      const auto bytes = config::serialise(record);
      std::string image = read_file(program());
      image += "\nConfig!";
      image.append(bytes.begin(), bytes.end());
      write_file(program(), image);
      chmod(program().c_str(), 0755);
    }
  }

  std::string program() const {
    return dir_ / "zam";
  }
  std::string path(const std::string& name) const {
    return dir_ / name;
  }

  std::map<std::string, std::string> env() const {
    return {
        {"GTPATH", "C:\\GT"}, {"ZAM_DRIVE_C", dir_ / "c"}, {"HOME", dir_.path()}, {"TERM", "dumb"}};
  }

  ChildResult run(const std::vector<std::string>& args = {},
                  std::optional<std::map<std::string, std::string>> environment = std::nullopt,
                  const std::string& keys = "") const {
    ChildOptions options;
    options.argv = {program()};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.env = environment ? *environment : env();
    options.stdin_data = keys;
    return run_child(options);
  }

 private:
  TempDir dir_;
};

std::string shown(const std::vector<std::string>& args) {
  std::string text = "zam";
  for (const auto& a : args) {
    text += " '" + a + "'";
  }
  return text;
}

TEST(Startup, GtPathUnsetEndsWithCode3WhateverWasAsked) {
  const std::vector<std::vector<std::string>> arg_lists = {{}, {"CONFIG"}, {"-config", "x"}};
  for (const bool stored : {true, false}) {
    Board board(stored ? std::optional<char>('1') : std::nullopt);
    for (const auto& args : arg_lists) {
      SCOPED_TRACE(shown(args) + (stored ? "" : ", no stored configuration"));
      auto env = board.env();
      env.erase("GTPATH");
      const ChildResult r = board.run(args, env);
      EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
      EXPECT_EQ(r.out, no_gtpath_message);
    }
  }
}

// --help and --version do nothing else: with GTPATH unset, or GT.CNF gone,
// a run would end with code 3; the texts are all there is, on standard output.
TEST(Startup, HelpAndVersionPrintAndDoNothingElse) {
  for (const bool stored : {true, false}) {
    Board board(stored ? std::optional<char>('1') : std::nullopt);
    std::remove(board.path("c/GT/GT.CNF").c_str());
    auto no_gtpath = board.env();
    no_gtpath.erase("GTPATH");
    for (const auto& env : {board.env(), no_gtpath}) {
      for (const std::string arg : {"--help", "-h", "/?", "--version"}) {
        SCOPED_TRACE(arg + (stored ? "" : ", no stored configuration") +
                     (env.count("GTPATH") ? "" : ", GTPATH unset"));
        const ChildResult r = board.run({arg, "CONFIG"}, env);
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        if (arg == "--version") {
          EXPECT_TRUE(r.out.starts_with("zam 2.00 (build ")) << r.out;
          EXPECT_TRUE(r.out.ends_with(")\n")) << r.out;
          EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        } else {
          EXPECT_TRUE(r.out.starts_with("usage: zam ")) << r.out;
          EXPECT_TRUE(contains(r.out, "\n  GTPATH ")) << r.out;
          EXPECT_TRUE(r.out.ends_with("More: man zam, man zamcfg\n")) << r.out;
        }
      }
    }
  }
}

TEST(Startup, UnopenableGtCnfEndsWithCode3) {
  for (const bool stored : {true, false}) {
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"config"}}) {
      SCOPED_TRACE(shown(args) + (stored ? "" : ", no stored configuration"));
      Board board(stored ? std::optional<char>('1') : std::nullopt);
      std::remove(board.path("c/GT/GT.CNF").c_str());
      const ChildResult r = board.run(args);
      EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
      // The final screen: row 2 holds the message, nothing else is drawn.
      EXPECT_EQ(r.out, "\nUnable To Open C:\\GT\\GT.CNF\n") << r.out;
      EXPECT_TRUE(contains(r.err, "GT.CNF")) << r.err;
    }
  }
}

TEST(Startup, UnmappedDriveCountsAsUnopenable) {
  Board board('1');
  auto env = board.env();
  env.erase("ZAM_DRIVE_C");
  const ChildResult r = board.run({}, env);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_TRUE(contains(r.out, "Unable To Open C:\\GT\\GT.CNF")) << r.out;
  EXPECT_TRUE(contains(r.err, "drive C: is not mapped (set ZAM_DRIVE_C to a directory)")) << r.err;
}

// A program file that may be executed but not read: exec needs only the x
// bit, so run as an unprivileged user (root reads everything) it starts and
// then cannot open itself.
TEST(Startup, UnreadableProgramFileEndsWithCode2) {
  Board board('1');
  std::vector<std::string> argv;
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "needs setpriv to run as another user";
    }
    argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const char* p : {"", "/c", "/c/GT"}) {
      chmod((board.path("") + p).c_str(), 0755);
    }
    chmod(board.path("c/GT/GT.CNF").c_str(), 0644);
  }
  chmod(board.program().c_str(), 0111);
  argv.push_back(board.program());
  ChildOptions options;
  options.argv = argv;
  options.env = board.env();
  const ChildResult r = run_child(options);
  EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
  EXPECT_EQ(r.out, "Fatal Error Reading Configuration\n") << r.out;
}

// One corrupted byte: no run, but a line that names it and how to mend it,
// and a code that a batch file or systemd sees.
TEST(Dispatch, OtherGtVersionIsNamedAndDoesNothing) {
  const std::pair<char, std::string> cases[] = {
      {'3', "3"}, {'0', "0"}, {' ', " "}, {'\0', "\\x00"}, {'\x1b', "\\x1B"}};
  for (const auto& [version, shown] : cases) {
    SCOPED_TRACE(static_cast<int>(version));
    Board board(version);
    const ChildResult r = board.run();
    EXPECT_EQ(r.exit_code, 8);
    EXPECT_EQ(r.out, "");
    std::string before;
    EXPECT_EQ(run_summary(r.err, &before),
              "exit code 8: no bulletins written: the stored gt_version is neither 1 nor 2")
        << r.err;
    EXPECT_EQ(before, "zam: " + board.program() + " holds gt_version=" + shown +
                          ", which is neither 1 (GT 14.00 to 18.00, USER.CTL) nor 2 (GT 18.00 "
                          "and later, _USER.CTL): no bulletin is written until it is set, e.g. "
                          "zamcfg set " +
                          board.program() + " gt_version=2\n");
  }
}

struct RunCase {
  char gt_version;
  std::string gt_cnf;
  std::string user_file;
  std::string hint;
};

// Without a user file a bulletin run ends in its failure window: this shows
// which layout the dispatch chose and where the file was looked for.
TEST(Dispatch, GtVersionChoosesTheLayout) {
  const RunCase cases[] = {
      {'1', "NODES=1\r\n", "C:\\GT\\USER.CTL", "Please Double Check Your GTPATH"},
      {'2', "NODES=1\r\n", "C:\\GT\\_USER.CTL", "Please Double Check Your GTPATH"},
      {'2', "lr=c:\\lan\r\n", "C:\\LAN\\_USER.CTL", "Please Double Check Your LAN PATH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user_file);
    Board board(c.gt_version, c.gt_cnf);
    const ChildResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "FATAL ERROR! - Unable To Open")) << r.out;
    EXPECT_TRUE(contains(r.out, c.user_file)) << r.out;
    EXPECT_TRUE(contains(r.out, c.hint)) << r.out;
  }
}

struct WordCase {
  std::vector<std::string> args;
  bool editor;
};

// The editor, headless with no keys on standard input, ends with code 4
// ("no keyboard"); a bulletin run without a user file ends with code 1.
TEST(Dispatch, CommandWordsOfTheFirstArgument) {
  const WordCase cases[] = {
      // No argument, and arguments that are not a command word.
      {{}, false},
      {{"CONF"}, false},
      {{"/CONF"}, false},
      {{""}, false},
      // Only the first argument is examined.
      {{"X", "CONFIG"}, false},
      // The words, in any case, with anything after them.
      {{"config"}, true},
      {{"Config"}, true},
      {{"CONFIGURE"}, true},
      {{"/config"}, true},
      {{"-Config"}, true},
      {{"/CONFIG:X", "more"}, true},
  };
  Board board('1');
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.args));
    const ChildResult r = board.run(c.args);
    EXPECT_EQ(r.exit_code, c.editor ? 4 : 1) << r.out << r.err;
    EXPECT_EQ(contains(r.out, "FATAL ERROR!"), !c.editor) << r.out;
  }
}

TEST(FirstRun, NoticeWaitsForOneKey) {
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"CONFIG"}, {"x"}}) {
    SCOPED_TRACE(shown(args));
    Board board(std::nullopt);
    const ChildResult r = board.run(args);
    EXPECT_EQ(r.exit_code, 4) << r.out << r.err;
    for (const char* text : {"Zamrite", "An Error Has Occured Reading",
                             "Your Configuration Options", "Please Press Enter For Config Mode"}) {
      EXPECT_TRUE(contains(r.out, text)) << text << "\n" << r.out;
    }
    EXPECT_TRUE(contains(r.err, "no keyboard")) << r.err;
  }
}

// One key dismisses the notice and opens the editor, which ESC then Y leaves
// without saving: the program file is as it was.
TEST(FirstRun, KeyLeadsToTheEditor) {
  Board board(std::nullopt);
  const std::string before = read_file(board.program());
  const ChildResult r = board.run({"CONFIG"}, std::nullopt, "\r\x1bY");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(contains(r.out, "Please Press Enter For Config Mode")) << r.out;
  EXPECT_EQ(read_file(board.program()), before);
}

}  // namespace
}  // namespace zam::test
