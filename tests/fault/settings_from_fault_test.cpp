// zamcfg set --from a pipe whose writer is slower than the reader, or a
// terminal: a process substitution, /dev/stdin and /dev/tty are read to their
// end, as "-" is, and not refused because no byte was there yet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "board.h"
#include "child_process.h"
#include "pty_harness.h"

namespace zam::test {
namespace {

TEST(SettingsFromFault, SlowPipesAreReadToTheirEnd) {
  if (access("/bin/bash", X_OK) != 0) {
    GTEST_SKIP() << "needs bash for a process substitution";
  }
  Board board;
  TempDir scratch;
  const std::string saved = scratch / "saved";
  write_file(saved, "include_days=23\nbbs_name=Piped Board\n");
  struct Form {
    const char* what;
    const char* script;  // $1 zamcfg, $2 program, $3 saved settings
  };
  const Form forms[] = {
      {"a process substitution", R"(exec "$1" set "$2" --from <(sleep 0.3; cat "$3"))"},
      {"/dev/stdin", R"((sleep 0.3; cat "$3") | "$1" set "$2" --from /dev/stdin)"},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    board.set({"include_days=5", "bbs_name=Fault Board"});
    ChildOptions options;
    options.argv = {"/bin/bash",     "-c", form.script, "bash", zamcfg_binary(),
                    board.program(), saved};
    options.env = board.env();
    const ChildResult r = run_child(options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string shown = board.run_zamcfg("show", {}).out;
    EXPECT_NE(shown.find("include_days=23\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("bbs_name=Piped Board\n"), std::string::npos) << shown;
  }
}

// Typed lines, then ^D at the start of a line: the end of the terminal's text.
TEST(SettingsFromFault, ATerminalIsReadUntilItsEnd) {
  Board board;
  PtyOptions options;
  options.argv = {zamcfg_binary(), "set", board.program(), "--from", "/dev/tty"};
  options.env = board.env();
  options.capture_stderr = true;
  PtySession pty(options);
  ASSERT_TRUE(pty.started());
  // The typing comes after zamcfg has looked for text and found none yet.
  pty.wait_quiet(300);
  pty.send("include_days=41\r");
  pty.wait_quiet(100);
  pty.send("bbs_name=Typed Board\r\x04");
  EXPECT_EQ(pty.wait_exit(), 0) << pty.stderr_text();
  const std::string shown = board.run_zamcfg("show", {}).out;
  EXPECT_NE(shown.find("include_days=41\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("bbs_name=Typed Board\n"), std::string::npos) << shown;
}

}  // namespace
}  // namespace zam::test
