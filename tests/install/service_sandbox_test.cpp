// contrib/zam.service runs zam in a sandbox whose system call filter kills the
// run (SIGSYS) at the first call outside it.  Reading the filter proves
// nothing about what the C library and the program really call, so zam runs
// here under strace, the way the service runs it, and every call it made must
// be one that the filter lets through as systemd itself expands it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "child_process.h"

namespace zam::test {
namespace {

const std::string unit_file = ZAM_SOURCE_DIR "/contrib/zam.service";
const std::string analyze = "/usr/bin/systemd-analyze";
const std::string strace = "/usr/bin/strace";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

ChildResult run(const std::vector<std::string>& argv) {
  ChildOptions options;
  options.argv = argv;
  options.timeout_ms = 60000;
  return run_child(options);
}

// The calls that one filter word stands for: a group's members, each group in
// it expanded in turn, as systemd-analyze lists them.
void expand(const std::string& word,
            std::set<std::string>& calls,
            std::map<std::string, std::set<std::string>>& groups) {
  if (!word.starts_with("@")) {
    calls.insert(word);
    return;
  }
  if (!groups.contains(word)) {
    const ChildResult r = run({analyze, "syscall-filter", "--no-pager", word});
    EXPECT_EQ(r.exit_code, 0) << word << ": " << r.err;
    std::set<std::string> members;
    std::vector<std::string> lines = lines_of(r.out);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::istringstream words(lines[i]);
      std::string member;
      if (words >> member && !member.starts_with("#")) {
        expand(member, members, groups);
      }
    }
    EXPECT_FALSE(members.empty()) << word;
    groups[word] = members;
  }
  calls.insert(groups[word].begin(), groups[word].end());
}

// SystemCallFilter= as systemd reads it: the first line without ~ allows what
// it names, and each ~ line takes its words away again.
std::set<std::string> allowed_calls(const std::string& unit) {
  std::set<std::string> allowed;
  std::map<std::string, std::set<std::string>> groups;
  for (const std::string& line : lines_of(unit)) {
    if (!line.starts_with("SystemCallFilter=")) {
      continue;
    }
    std::string value = line.substr(17);
    const bool deny = value.starts_with("~");
    std::istringstream words(deny ? value.substr(1) : value);
    std::set<std::string> named;
    for (std::string word; words >> word;) {
      expand(word, named, groups);
    }
    for (const std::string& call : named) {
      if (deny) {
        allowed.erase(call);
      } else {
        allowed.insert(call);
      }
    }
  }
  return allowed;
}

// The calls that strace saw, by name, from every process of the run.
// A line is "PID  name(...", or "PID  <... name resumed>..." for a call that another process's
// line interrupted.
std::set<std::string> traced_calls(const std::string& log) {
  std::set<std::string> calls;
  for (const std::string& line : lines_of(log)) {
    std::size_t at = 0;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) != 0) {
      ++at;
    }
    const std::size_t digits = at;
    while (at < line.size() && line[at] == ' ') {
      ++at;
    }
    if (digits == 0 || at == digits) {
      continue;
    }
    if (line.compare(at, 4, "<...") == 0) {
      at += 4;
      while (at < line.size() && line[at] == ' ') {
        ++at;
      }
    }
    const std::size_t start = at;
    while (at < line.size() &&
           ((line[at] >= 'a' && line[at] <= 'z') ||
            std::isdigit(static_cast<unsigned char>(line[at])) != 0 || line[at] == '_')) {
      ++at;
    }
    if (at > start && at < line.size() && (line[at] == '(' || line[at] == ' ')) {
      calls.insert(line.substr(start, at - start));
    }
  }
  return calls;
}

class ServiceSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(analyze.c_str(), X_OK) != 0 || access(strace.c_str(), X_OK) != 0) {
      GTEST_SKIP() << "needs systemd-analyze and strace";
    }
    if (ZAM_SANITIZED) {
      GTEST_SKIP() << "a sanitizer's run time makes calls that the installed program does not";
    }
    if (run({strace, "-qq", "-o", "/dev/null", "/bin/true"}).exit_code != 0) {
      GTEST_SKIP() << "strace may not trace here";
    }
    board_.write_users(new_users(1, 3));
  }

  // Runs zam with args (and keys on standard input) under strace; the calls
  // that the unit's filter would have killed it for.
  std::set<std::string> forbidden_in(const std::vector<std::string>& args,
                                     const std::string& keys = "") {
    TempDir traces;
    ChildOptions options;
    options.argv = {strace, "-f", "-qq", "-o", traces / "log", board_.program()};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.env = board_.env();
    options.stdin_data = keys;
    options.timeout_ms = 60000;
    const ChildResult r = run_child(options);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::set<std::string> calls = traced_calls(read_file(traces / "log"));
    EXPECT_TRUE(calls.contains("execve") && calls.contains("exit_group")) << "nothing traced";
    std::set<std::string> forbidden;
    for (const std::string& c : calls) {
      if (!allowed_.contains(c)) {
        forbidden.insert(c);
      }
    }
    return forbidden;
  }

  Board board_;
  std::set<std::string> allowed_ = allowed_calls(read_file(unit_file));
};

using Calls = std::set<std::string>;

TEST_F(ServiceSandbox, ScoresAsSafe) {
  TempDir units;
  write_file(units / "zam.service", read_file(unit_file));
  const ChildResult r =
      run({analyze, "security", "--offline=true", "--no-pager", units / "zam.service"});
  const std::string overall = "Overall exposure level for zam.service: ";
  const std::size_t at = r.out.find(overall);
  ASSERT_NE(at, std::string::npos) << r.out << r.err;
  EXPECT_LE(std::stod(r.out.substr(at + overall.size())), 1.5) << r.out;
}

TEST_F(ServiceSandbox, TheFilterAllowsEveryCallOfARun) {
  ASSERT_TRUE(allowed_.contains("openat")) << "the unit has no filter that allows a run";
  EXPECT_EQ(forbidden_in({"-q"}), Calls{});
  EXPECT_NE(read_file(board_.ascii_bulletin()).find("USER 000003"), std::string::npos);
}

TEST_F(ServiceSandbox, TheFilterAllowsEveryCallOfARunWithEveryRendition) {
  std::vector<std::string> args = {"-q",
                                   "--utf8",
                                   "C:\\OUT\\NEWU.ANS",
                                   "--html",
                                   board_.out_dir() + "/new.html",
                                   "--json",
                                   board_.out_dir() + "/new.json"};
  if (ZAM_TEST_PNG) {
    args.insert(args.end(), {"--png", board_.out_dir() + "/new.png"});
  }
  EXPECT_EQ(forbidden_in(args), Calls{});
  EXPECT_NE(read_file(board_.out_dir() + "/new.json").find("USER 000003"), std::string::npos);
}

// Another writer holds the bulletin for a second: the run waits for it.
TEST_F(ServiceSandbox, TheFilterAllowsEveryCallOfARunThatWaitsForAnotherWriter) {
  write_file(board_.ascii_bulletin(), "old\r\n");
  const int held = open(board_.ascii_bulletin().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  std::thread other_writer([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    close(held);
  });
  const Calls forbidden = forbidden_in({"-q"});
  other_writer.join();
  EXPECT_EQ(forbidden, Calls{});
  EXPECT_NE(read_file(board_.ascii_bulletin()).find("USER 000003"), std::string::npos);
}

TEST_F(ServiceSandbox, TheFilterAllowsEveryCallOfTheEditorsSave) {
  EXPECT_EQ(forbidden_in({"CONFIG"}, "114\rS\x1By"), Calls{});
  EXPECT_NE(board_.run_zamcfg("show", {}).out.find("include_days=14"), std::string::npos);
}

}  // namespace
}  // namespace zam::test
