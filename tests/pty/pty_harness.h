// Runs a program in a pseudo-terminal and reads its screen through libvterm,
// as a terminal emulator would show it.
//
// Library `zam_pty_harness` (link it; it brings GoogleTest and libvterm).
//
//   zam::test::PtyOptions options;
//   options.argv = {zam::test::zam_binary(), "CONFIG"};
//   options.env = {{"GTPATH", home.path()}};          // TERM is added when missing
//   zam::test::PtySession pty(options);               // 80x25 unless told otherwise
//   ASSERT_TRUE(pty.wait_for_text("Press any key")) << pty.dump();
//   EXPECT_EQ(pty.cell(10, 5).text, "╔");
//   EXPECT_EQ(pty.cell(10, 5).pc_bg(), 4);            // PC colour numbers: 4 red
//   pty.send("\r");
//   EXPECT_EQ(pty.wait_exit(), 0);
//   EXPECT_NE(pty.row_text(3).find("Thank you"), std::string::npos);  // the last frame
//
// Coordinates are 1-based (column, row), as on the console.  Every wait pumps
// the program's output into the emulated screen; a wait that runs out of time
// returns false (or -1) and leaves the session usable, so that a test can
// print dump().  The destructor kills a program that is still running.
//
// The program runs as a job of its own (a process group in the foreground of
// the terminal's session, whose parent is a small job-control shell), so that
// it can stop itself with SIGTSTP and be continued as under a real shell.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "emulated_screen.h"

namespace zam::test {

struct PtyOptions {
  std::vector<std::string> argv;  // argv[0] is the program path
  // The whole environment.  Added when missing: PATH, TERM=xterm-256color, and
  // the sanitizer options of the test run (ASAN_OPTIONS, UBSAN_OPTIONS,
  // LSAN_OPTIONS).  ZAM_ESCDELAY is not added: a test that sends a lone ESC
  // waits longer than the program's ESC timeout before its next bytes.
  std::map<std::string, std::string> env;
  int cols = 80;
  int rows = 25;
  std::string cwd;  // empty: inherit
  // When true, standard error goes to a pipe (stderr_text()) instead of the
  // terminal.
  bool capture_stderr = false;
};

class PtySession {
 public:
  explicit PtySession(const PtyOptions& options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Whether the program was started (a failure to start is also reported as a
  // test failure).
  bool started() const {
    return program_pid_ > 0;
  }
  // The program's process id (not the job-control shell's).
  pid_t pid() const {
    return program_pid_;
  }

  // Bytes typed at the terminal.
  void send(std::string_view bytes);
  // Sends a signal to the program.
  void signal(int sig);
  // Changes the terminal's size, as a window resize does (the program gets
  // SIGWINCH).
  void resize(int cols, int rows);

  // Puts bytes on the emulated screen as if another program (a shell) had
  // written them to the terminal; the program itself does not see them.
  void inject(std::string_view output);

  // Takes what the program has written within timeout_ms into the screen.
  // Returns false when nothing came.
  bool pump(int timeout_ms = 0);
  // Waits until text (UTF-8) appears in one row of the screen.
  bool wait_for_text(std::string_view text, int timeout_ms = 5000);
  // Waits until the screen has been quiet for quiet_ms (the frame is complete).
  void wait_quiet(int quiet_ms = 200, int timeout_ms = 5000);
  // Waits until the program is stopped (SIGTSTP), true when it is.
  bool wait_stopped(int timeout_ms = 5000);
  // Waits for the program to end, reads everything it wrote, and returns its
  // exit code, 128 + the signal number when a signal ended it, or -1 when it
  // did not end within timeout_ms (it is then killed).
  int wait_exit(int timeout_ms = 10000);
  bool exited() const {
    return exited_;
  }

  // The screen, 1-based.
  ScreenCell cell(int col, int row) const {
    return screen_.cell(col, row);
  }
  // A row as UTF-8, every column included (empty cells as blanks).
  std::string row_text(int row) const {
    return screen_.row_text(row);
  }
  // The screen as the console's cells (EmulatedScreen::screen).
  Screen screen() const {
    return screen_.screen();
  }
  // Lines that scrolled off the top, oldest first, trailing blanks cut.
  const std::vector<std::string>& scrollback() const {
    return screen_.scrollback();
  }
  int cursor_col() const {
    return screen_.cursor_col();
  }
  int cursor_row() const {
    return screen_.cursor_row();
  }
  bool cursor_visible() const {
    return screen_.cursor_visible();
  }
  int bells() const {
    return screen_.bells();
  }
  int cols() const {
    return screen_.cols();
  }
  int rows() const {
    return screen_.rows();
  }

  // The terminal's current modes, read through the master side (for checks
  // such as "echo is back on after the program ended").
  termios terminal_modes() const;
  // Everything the program wrote, raw.
  const std::string& output() const {
    return output_;
  }
  // Standard error, when capture_stderr was set (complete after wait_exit).
  const std::string& stderr_text() const {
    return stderr_;
  }
  // The screen as text with row numbers and the cursor, for failure messages.
  std::string dump() const;

 private:
  void feed(const char* bytes, std::size_t size);
  void read_stderr();
  bool reap(bool block);

  int master_fd_ = -1;
  int stderr_fd_ = -1;
  pid_t shell_pid_ = -1;
  pid_t program_pid_ = -1;
  bool exited_ = false;
  int exit_code_ = -1;
  EmulatedScreen screen_;
  std::string output_;
  std::string stderr_;
};

// Bytes that common keys send in an xterm-like terminal.
namespace pty_keys {
inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view escape = "\x1B";
inline constexpr std::string_view backspace = "\x7F";
inline constexpr std::string_view tab = "\t";
inline constexpr std::string_view up = "\x1B[A";
inline constexpr std::string_view down = "\x1B[B";
inline constexpr std::string_view right = "\x1B[C";
inline constexpr std::string_view left = "\x1B[D";
inline constexpr std::string_view home = "\x1B[H";
inline constexpr std::string_view end = "\x1B[F";
inline constexpr std::string_view page_up = "\x1B[5~";
inline constexpr std::string_view page_down = "\x1B[6~";
inline constexpr std::string_view insert = "\x1B[2~";
inline constexpr std::string_view del = "\x1B[3~";
// F1-F10, index 1 to 10.
inline constexpr std::string_view function[11] = {
    "",         "\x1BOP",   "\x1BOQ",   "\x1BOR",   "\x1BOS",   "\x1B[15~",
    "\x1B[17~", "\x1B[18~", "\x1B[19~", "\x1B[20~", "\x1B[21~",
};
}  // namespace pty_keys

}  // namespace zam::test
