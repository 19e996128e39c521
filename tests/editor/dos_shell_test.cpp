// The D key: the nested command interpreter, PROMPT around it, and the
// editor's repaint afterwards.
#include "editor/dos_shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "case_name.h"
#include "editor_harness.h"
#include "platform/backend/command.h"

namespace zam::editor {
namespace {

using testing::attr;
using testing::EditorTest;
using testing::Keys;
using testing::Screen;

// Keeps the variables the shell tests change, and puts them back.
class SavedEnv {
 public:
  // Reads the values at once, so an object of this class has to exist before the test changes the
  // variables it names.
  explicit SavedEnv(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      saved_.emplace_back(name, platform::get_env(name));
    }
  }
  ~SavedEnv() {
    for (const auto& [name, value] : saved_) {
      platform::set_env(name, value);
    }
  }

 private:
  // An empty optional records that the variable was unset, so that the destructor can unset it
  // again instead of leaving it set but empty.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(CommandInterpreter, ComspecThenShellThenBinSh) {
  SavedEnv env{"COMSPEC", "SHELL"};
  struct Case {
    std::optional<std::string> comspec;
    std::optional<std::string> shell;
    std::string expected;
  };
  const Case cases[] = {
      {"/opt/dos/command", "/bin/bash", "/opt/dos/command"},
      {std::nullopt, "/bin/bash", "/bin/bash"},
      {"", "/bin/bash", "/bin/bash"},  // set but empty counts as unset
      {std::nullopt, std::nullopt, "/bin/sh"},
      {"", "", "/bin/sh"},
  };
  for (const Case& c : cases) {
    platform::set_env("COMSPEC", c.comspec);
    platform::set_env("SHELL", c.shell);
    EXPECT_EQ(platform::command_interpreter(), c.expected)
        << c.comspec.value_or("(unset)") << " " << c.shell.value_or("(unset)");
  }
}

class DosShellTest : public EditorTest {
 protected:
  // Makes a small script the command interpreter. Instead of opening a shell it logs the PROMPT it
  // was given, so a test can tell whether it ran, how often and with what value.
  void SetUp() override {
    EditorTest::SetUp();
    log_ = dir_ / "prompt.log";
    // The script appends to the log, and recorded() takes a missing log to mean that no shell ran,
    // so an old one must not remain.
    std::filesystem::remove(log_);
    script_ = dir_ / "command.sh";
    // The expansion without a colon writes (unset) only when PROMPT is really unset; an empty one
    // gives an empty text. The bar marks the end of the value, and >> keeps one line for each
    // shell started.
    test::write_file(script_,
                     "#!/bin/sh\n"
                     "printf '%s|\\n' \"${PROMPT-(unset)}\" >> \"$ZAM_TEST_SHELL_LOG\"\n");
    ASSERT_EQ(chmod(script_.c_str(), 0755), 0);
    platform::set_env("COMSPEC", script_);
    platform::set_env("ZAM_TEST_SHELL_LOG", log_);
  }

  // The lines the script recorded, or nullopt when it never ran.
  std::optional<std::string> recorded() const {
    struct stat info {};
    if (stat(log_.c_str(), &info) != 0) {
      return std::nullopt;
    }
    return test::read_file(log_);
  }

  // Members are built before SetUp runs, so this holds the values from before the fixture changed
  // them, and puts them back when the fixture is destroyed.
  SavedEnv env_{"COMSPEC", "PROMPT", "ZAM_TEST_SHELL_LOG"};
  std::string log_;
  std::string script_;
};

struct ShellPrompt {
  std::optional<std::string> prompt;
  Keys keys;
  std::string recorded;
};
const ShellPrompt shell_prompts[] = {
    {"$p$g", {"D"}, "EXIT Returns To ZAM$_$p$g|\n"},
    {std::nullopt, {"d"}, "EXIT Returns To ZAM$_|\n"},
    {"", {"D"}, "EXIT Returns To ZAM$_|\n"},
    // Two shells from one visit: the reminder once each time.
    {"$p$g", {"D", "d"}, "EXIT Returns To ZAM$_$p$g|\nEXIT Returns To ZAM$_$p$g|\n"},
};

using PromptForTheChildAndRestoredAfterwards = testing::EditorCaseTest<ShellPrompt, DosShellTest>;

// Each key of a case starts one shell, so the number of keys is also the expected number of
// suspends, resumes and reminder lines. With two shells, a PROMPT not restored after the first
// would show the reminder twice in the second line of the log.
TEST_P(PromptForTheChildAndRestoredAfterwards, Case) {
  const ShellPrompt& c = GetParam();
  platform::set_env("PROMPT", c.prompt);
  start(c.keys).can_suspend = true;
  // No key leaves the editor, so the run ends with 4 when the scripted keys run out.
  EXPECT_EQ(run_started(), 4);
  EXPECT_EQ(recorded(), c.recorded) << c.prompt.value_or("(unset)");
  EXPECT_EQ(platform::get_env("PROMPT"), c.prompt) << c.prompt.value_or("(unset)");
  EXPECT_EQ(screens().suspends, static_cast<int>(c.keys.codes.size()));
  EXPECT_EQ(screens().resumes, static_cast<int>(c.keys.codes.size()));
  // The terminal the child is handed shows the way back on its first line.
  EXPECT_EQ(screens().suspend_lines,
            std::vector<std::string>(c.keys.codes.size(), "EXIT Returns To ZAM"));
}

INSTANTIATE_TEST_SUITE_P(DosShellTest,
                         PromptForTheChildAndRestoredAfterwards,
                         ::testing::ValuesIn(shell_prompts),
                         test::names_from([](const ShellPrompt& c) {
                           // The number of shells is part of the name because two cases share the
                           // prompt $p$g.
                           return "prompt " + c.prompt.value_or("unset") + " shells " +
                                  std::to_string(c.keys.codes.size());
                         }));

TEST_F(DosShellTest, ScreenBeforeTheShellAndRepaintAfter) {
  start({"D"}).can_suspend = true;
  run_started();
  ASSERT_EQ(screens().at_suspends.size(), 1u);
  const Screen& handed_over = screens().at_suspends[0];
  // The reminder takes 19 columns, and 61 blanks fill the row to 80.
  EXPECT_EQ(handed_over.row_text(1), "EXIT Returns To ZAM" + std::string(61, ' '));
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      // Stops at the first wrong cell; otherwise a wrong colour could report all 2000 of them.
      ASSERT_EQ(handed_over.cell(col, row).attr, attr(15, 0)) << col << "," << row;
    }
  }
  EXPECT_EQ(handed_over.row_text(2), std::string(80, ' '));
  EXPECT_EQ(handed_over.cursor_col, 1);
  EXPECT_EQ(handed_over.cursor_row, 2);
  EXPECT_EQ(handed_over.cursor, platform::CursorShape::normal);
  // The editor's screen is back as it was.
  ASSERT_EQ(screens().at_keys.size(), 2u);
  // Screen 0 is the one before D was taken, screen 1 the one at the next wait for a key, after the
  // shell.
  EXPECT_EQ(at_key(1).cells(), at_key(0).cells());
  EXPECT_EQ(at_key(1).cursor, platform::CursorShape::hidden);
}

// The way back named on the screen is a command the interpreter knows: a
// POSIX shell (no COMSPEC) has no EXIT, only exit.
TEST_F(DosShellTest, TheWayBackSuitsTheInterpreter) {
  SavedEnv shell_env{"SHELL"};
  struct Case {
    std::optional<std::string> comspec;
    std::string first_row;
  };
  const Case cases[] = {
      {script_, "EXIT Returns To ZAM"},
      {std::nullopt, "exit Returns To ZAM"},
      {"", "exit Returns To ZAM"},
  };
  for (const Case& c : cases) {
    platform::set_env("COMSPEC", c.comspec);
    platform::set_env("SHELL", script_);
    std::filesystem::remove(log_);
    start({"D"}).can_suspend = true;
    run_started();
    EXPECT_EQ(recorded(), "EXIT Returns To ZAM$_|\n") << "the shell ran, PROMPT as ever";
    ASSERT_EQ(screens().at_suspends.size(), 1u);
    EXPECT_EQ(screens().at_suspends[0].row_text(1), c.first_row + std::string(61, ' '))
        << c.comspec.value_or("(unset)");
  }
}

// The editor asks once to suspend and is turned down, so there is nothing to resume, yet it must
// still repaint and leave PROMPT as it was.
TEST_F(DosShellTest, HeadlessStartsNoShellAndRepaints) {
  platform::set_env("PROMPT", "$p$g");
  start({"D"}).can_suspend = false;
  run_started();
  EXPECT_EQ(recorded(), std::nullopt);
  EXPECT_EQ(screens().suspends, 1);
  EXPECT_EQ(screens().resumes, 0);
  EXPECT_EQ(platform::get_env("PROMPT"), "$p$g");
  EXPECT_EQ(at_key(1).cells(), at_key(0).cells());
}

// The terminal is handed over before the start fails, so it has to be taken back even though no
// shell ran. The second half calls the platform function directly to tell its three outcomes
// apart.
TEST_F(DosShellTest, InterpreterThatCannotStart) {
  platform::set_env("COMSPEC", dir_ / "no-such-shell");
  start({"D"}).can_suspend = true;
  run_started();
  EXPECT_EQ(screens().suspends, 1);
  EXPECT_EQ(screens().resumes, 1);
  EXPECT_EQ(at_key(1).cells(), at_key(0).cells());

  platform::set_env("COMSPEC", dir_ / "no-such-shell");
  start({}).can_suspend = true;
  EXPECT_EQ(platform::run_command_interpreter(), platform::CommandOutcome::not_started);
  platform::set_env("COMSPEC", script_);
  EXPECT_EQ(platform::run_command_interpreter(), platform::CommandOutcome::finished);
  // COMSPEC still names the working script, so the missing terminal alone accounts for this
  // outcome.
  start({}).can_suspend = false;
  EXPECT_EQ(platform::run_command_interpreter(), platform::CommandOutcome::no_terminal);
}

// Key 8 changes the setting in memory only. After the shell it must still be there, both in the
// live record and on the repainted screen, with the program file untouched.
TEST_F(DosShellTest, ChangesSurviveTheShellUnsaved) {
  start({"8", "D"}).can_suspend = true;
  run_started();
  EXPECT_TRUE(program_unchanged());
  EXPECT_EQ(config::live_config().clear_screen, 'N');
  EXPECT_EQ(screens().at_keys.back().text(50, 15, 1), "N");
}

TEST_F(DosShellTest, FailedSaveFixedInTheShellThenSaved) {
  // The operator's fix: give the program file its write permission back.
  test::write_file(script_, "#!/bin/sh\nchmod u+w \"$ZAM_TEST_PROGRAM\"\n");
  platform::set_env("ZAM_TEST_PROGRAM", program_);
  SavedEnv program_env{"ZAM_TEST_PROGRAM"};
  ASSERT_EQ(chmod(program_.c_str(), 0444), 0);
  ::testing::internal::CaptureStderr();
  // Key 9 makes a change, the first S fails on the read-only file, D runs the script that makes it
  // writable, and the second S stores the change.
  start({"9", "S", "D", "S"}).can_suspend = true;
  EXPECT_EQ(run_started(), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(screens().at_pauses.size(), 1u);  // one failure box
  const std::optional<std::string> stored = stored_record();
  ASSERT_TRUE(stored);
  // The whole record is compared, so the retry must store the byte changed by key 9 and leave
  // every other byte at its default.
  std::string expected = testing::default_record_bytes();
  expected[123] = '7';
  EXPECT_EQ(*stored, expected);
  // The first attempt's reason is still told.
  EXPECT_NE(err.find("zam: cannot save the configuration: "), std::string::npos) << err;
}

}  // namespace
}  // namespace zam::editor
