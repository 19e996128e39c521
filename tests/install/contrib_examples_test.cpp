// The examples in contrib/, run as cron and systemd would run them on a test
// board: what they write to the log, and that the tools accept the files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

const std::string contrib = ZAM_SOURCE_DIR "/contrib/";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
}

// Where the examples name the board, the program and the log, this test's.
struct Places {
  std::string drive_c;
  std::string program;
  std::string log;
};

std::string placed(std::string text, const Places& places) {
  replace_all(text, "/srv/bbs", places.drive_c);
  replace_all(text, "/usr/local/bin/zam", places.program);
  replace_all(text, "/var/log/zam/zam.log", places.log);
  return text;
}

// Every line of a log of nightly runs is a run's summary line.
void expect_summary_lines(const std::string& log, int runs) {
  const std::vector<std::string> lines = lines_of(log);
  ASSERT_EQ(static_cast<int>(lines.size()), runs) << log;
  for (const std::string& line : lines) {
    std::string before;
    EXPECT_EQ(run_summary(line + "\n", &before),
              "exit code 0: 3 users listed; bulletins written: C:\\OUT\\NEW.TXT, C:\\OUT\\NEW.ANS")
        << line;
  }
}

class ContribExamples : public ::testing::Test {
 protected:
  ContribExamples() : board_(1) {
    board_.write_users(new_users(1, 3));
    places_ = {board_.drive_c(), board_.program(), log_dir_ / "zam.log"};
  }
  Board board_;
  TempDir log_dir_;
  Places places_;
};

// cron runs the job line through /bin/sh with the file's variables set.
TEST_F(ContribExamples, TheCrontabLogsOneLineANight) {
  std::map<std::string, std::string> env;
  std::string job;
  for (const std::string& line : lines_of(read_file(contrib + "zam.crontab"))) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const std::size_t equals = line.find('=');
    if (line.starts_with("10 3 * * * ")) {
      job = placed(line.substr(11), places_);
    } else if (equals != std::string::npos && line.find(' ') > equals) {
      env[line.substr(0, equals)] = placed(line.substr(equals + 1), places_);
    } else {
      ADD_FAILURE() << "neither a variable nor the job at ten past three: " << line;
    }
  }
  EXPECT_EQ(env["GTPATH"], "C:\\GT");
  ASSERT_NE(job, "");
  for (int night = 0; night < 2; ++night) {
    ChildOptions options;
    options.argv = {"/bin/sh", "-c", job};
    options.env = env;
    const ChildResult r = run_child(options);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "");
  }
  expect_summary_lines(read_file(places_.log), 2);
}

// Where each `>>` of a text's lines sends the log.
std::vector<std::string> log_paths(const std::string& text) {
  std::vector<std::string> paths;
  for (const std::string& line : lines_of(text)) {
    const std::size_t at = line.find(" >>");
    if (at != std::string::npos && !line.starts_with("#")) {
      const std::string rest = line.substr(at + 3);
      paths.push_back(rest.substr(0, rest.find(' ')));
    }
  }
  return paths;
}

// A log that the crontab writes and the snippet does not rotate grows without end, and a log
// folder that the README does not tell the sysop to make stops cron from starting zam at all.
TEST(ContribLog, TheReadmeTheCrontabAndTheSnippetNameOneLog) {
  const std::string readme = read_file(ZAM_SOURCE_DIR "/README.md");
  std::string rotated;
  for (const std::string& line : lines_of(read_file(contrib + "zam.logrotate"))) {
    if (line.ends_with(" {")) {
      rotated = line.substr(0, line.size() - 2);
    }
  }
  ASSERT_EQ(rotated, "/var/log/zam/zam.log");
  std::string examples;
  for (const std::string& line : lines_of(readme)) {
    if (line.starts_with("    10 3 * * * ")) {
      examples += line + "\n";
    }
  }
  const std::vector<std::string> readme_logs = log_paths(examples);
  const std::vector<std::string> crontab_logs = log_paths(read_file(contrib + "zam.crontab"));
  // The manual page's, with its roff escapes.
  const std::string manual = read_file(ZAM_SOURCE_DIR "/man/zam.1");
  const std::vector<std::string> manual_logs = log_paths(manual);
  ASSERT_GE(manual_logs.size(), 2U);
  for (const std::string& path : manual_logs) {
    EXPECT_EQ(path, rotated) << "man/zam.1";
  }
  ASSERT_GE(readme_logs.size(), 2U);
  ASSERT_EQ(crontab_logs.size(), 1U);
  for (const std::string& path : readme_logs) {
    EXPECT_EQ(path, rotated);
  }
  EXPECT_EQ(crontab_logs[0], rotated);
  const std::string make_folder = "    sudo install -d -o bbs -g bbs -m 755 /var/log/zam\n";
  EXPECT_NE(readme.find(make_folder), std::string::npos);
  EXPECT_NE(manual.find("sudo install \\-d \\-o bbs \\-g bbs \\-m 755 /var/log/zam\n"),
            std::string::npos);
  EXPECT_NE(read_file(contrib + "zam.crontab").find(make_folder.substr(4, make_folder.size() - 5)),
            std::string::npos);
}

// The unit's Environment= values as systemd reads them: the quotes taken
// off and C escapes undone (only \\ is used).
std::string unit_value(std::string value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
    replace_all(value, "\\\\", "\\");
  }
  return value;
}

TEST_F(ContribExamples, TheServiceWritesOnlyItsSummaryToTheJournal) {
  const std::string unit = read_file(contrib + "zam.service");
  std::map<std::string, std::string> env;
  std::vector<std::string> argv;
  for (const std::string& line : lines_of(placed(unit, places_))) {
    if (line.starts_with("Environment=")) {
      const std::string assignment = unit_value(line.substr(12));
      const std::size_t equals = assignment.find('=');
      env[assignment.substr(0, equals)] = assignment.substr(equals + 1);
    } else if (line.starts_with("ExecStart=")) {
      std::istringstream words(line.substr(10));
      for (std::string word; words >> word;) {
        argv.push_back(word);
      }
    }
  }
  EXPECT_EQ(env["GTPATH"], "C:\\GT");
  ASSERT_FALSE(argv.empty());
  EXPECT_EQ(argv[0], board_.program());
  ChildOptions options;
  options.argv = argv;
  options.env = env;
  const ChildResult r = run_child(options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  expect_summary_lines(r.err, 1);
}

// systemd's own reading of the units: a warning (an escape it does not know,
// a key it ignores) fails the test.
TEST_F(ContribExamples, SystemdAcceptsTheUnits) {
  if (access("/usr/bin/systemd-analyze", X_OK) != 0) {
    GTEST_SKIP() << "needs systemd-analyze";
  }
  TempDir units;
  write_file(units / "zam.service", placed(read_file(contrib + "zam.service"), places_));
  write_file(units / "zam.timer", read_file(contrib + "zam.timer"));
  ChildOptions options;
  options.argv = {"/usr/bin/systemd-analyze", "verify", "--man=no", units / "zam.service",
                  units / "zam.timer"};
  const ChildResult r = run_child(options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
}

// logrotate, in its dry run, reads the snippet without a complaint and would
// rotate the crontab's log.
TEST_F(ContribExamples, LogrotateAcceptsTheSnippet) {
  if (access("/usr/sbin/logrotate", X_OK) != 0) {
    GTEST_SKIP() << "needs logrotate";
  }
  write_file(places_.log, "zam: 2026-12-24 03:10:01 exit code 0: 0 users listed\n");
  std::string snippet = placed(read_file(contrib + "zam.logrotate"), places_);
  // The board's user here is the test's own.
  const std::string user = geteuid() == 0 ? "root" : std::string(getlogin() ? getlogin() : "");
  replace_all(snippet, "su bbs bbs", "su " + user + " " + user);
  TempDir conf;
  write_file(conf / "zam", snippet);
  ChildOptions options;
  options.argv = {"/usr/sbin/logrotate", "-d", "-f", "-s", conf / "state", conf / "zam"};
  const ChildResult r = run_child(options);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string said = r.out + r.err;
  EXPECT_EQ(said.find("error"), std::string::npos) << said;
  EXPECT_NE(said.find("rotating log " + places_.log), std::string::npos) << said;
}

}  // namespace
}  // namespace zam::test
