// Every signal whose default action ends the process gives the terminal back
// first: modes cooked again, the cursor shown.  These are the ones that once
// left the editor's terminal raw with the cursor hidden.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>

#include "board.h"
#include "pty_harness.h"

namespace zam::test {
namespace {

TEST(SignalFault, FatalSignalsRestoreTheTerminal) {
  struct Case {
    const char* name;
    int sig;
  };
  const Case cases[] = {
      {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM},
      {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF}, {"SIGXCPU", SIGXCPU},
  };
  Board board;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.argv = {board.program(), "CONFIG"};
    options.env = board.env();
    options.env["TERM"] = "xterm-256color";
    PtySession pty(options);
    ASSERT_TRUE(pty.wait_for_text("Include Days")) << pty.dump();
    pty.wait_quiet();
    ASSERT_EQ(pty.terminal_modes().c_lflag & (ECHO | ICANON), 0u);
    pty.signal(c.sig);
    EXPECT_EQ(pty.wait_exit(), 128 + c.sig);
    EXPECT_EQ(pty.terminal_modes().c_lflag & (ECHO | ICANON | ISIG),
              tcflag_t{ECHO | ICANON | ISIG});
    EXPECT_TRUE(pty.cursor_visible());
  }
}

}  // namespace
}  // namespace zam::test
