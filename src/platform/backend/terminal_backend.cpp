#include "platform/backend/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process/clock.h"
#include "platform/process/environment.h"
#include "platform/process/fd_io.h"
#include "platform/process/signals.h"

namespace zam::platform {

namespace {

const char* c_str_or_null(const std::optional<std::string>& value) {
  return value ? value->c_str() : nullptr;
}

// ---------------------------------------------------------------------------
// State the signal handlers use.  Only one terminal backend is active.

int signal_in_fd = -1;
int signal_out_fd = -1;
termios signal_saved_termios{};
termios signal_raw_termios{};
volatile sig_atomic_t signal_terminal_raw = 0;
volatile sig_atomic_t signal_have_termios = 0;
// The row the cursor is left on when the terminal is given back.
volatile sig_atomic_t signal_frame_rows = screen_rows;
int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

// The fatal signals are the process's (install_fatal_signal_handlers), which
// call give_terminal_back first.
constexpr int handled_signals[] = {SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction saved_actions[NSIG];

// The bytes that give the terminal back: attributes reset, cursor shown,
// keypad in numeric mode, cursor at the start of the line after the frame.
// Async-signal-safe: no allocation.
std::size_t restore_bytes(char* out, int frame_rows) {
  static const char head[] = "\x1B[0m\x1B[?25h\x1B>\x1B[";
  std::size_t n = 0;
  for (const char* p = head; *p != '\0'; ++p) {
    out[n++] = *p;
  }
  char digits[12];
  int count = 0;
  int rows = frame_rows < 1 ? 1 : frame_rows;
  while (rows > 0) {
    digits[count++] = static_cast<char>('0' + rows % 10);
    rows /= 10;
  }
  while (count > 0) {
    out[n++] = digits[--count];
  }
  // The last frame row, then CR LF: scrolls when the terminal has no row below.
  for (const char* p = ";1H\r\n"; *p != '\0'; ++p) {
    out[n++] = *p;
  }
  return n;
}

void give_terminal_back() {
  if (signal_terminal_raw == 0) {
    return;
  }
  char bytes[64];
  const std::size_t n = restore_bytes(bytes, signal_frame_rows);
  write_all(signal_out_fd, bytes, n);
  if (signal_have_termios != 0) {
    tcsetattr(signal_in_fd, TCSAFLUSH, &signal_saved_termios);
  }
  signal_terminal_raw = 0;
}

void wake_main_loop() {
  if (wake_pipe[1] >= 0) {
    const char byte = 1;
    const ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
    static_cast<void>(ignored);
  }
}

void on_stop_signal(int) {
  const int saved_errno = errno;
  const bool was_raw = signal_terminal_raw != 0;
  give_terminal_back();
  struct sigaction stop_default {};
  stop_default.sa_handler = SIG_DFL;
  sigemptyset(&stop_default.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop_default, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);
  // Continued: set up again; the main loop redraws.
  sigaction(SIGTSTP, &ours, nullptr);
  if (was_raw) {
    if (signal_have_termios != 0) {
      tcsetattr(signal_in_fd, TCSAFLUSH, &signal_raw_termios);
    }
    signal_terminal_raw = 1;
  }
  continued = 1;
  wake_main_loop();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  continued = 1;
  wake_main_loop();
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  resized = 1;
  wake_main_loop();
  errno = saved_errno;
}

void install_signal_handlers() {
  for (const int sig : handled_signals) {
    sigaction(sig, nullptr, &saved_actions[sig]);
    // A signal our parent told us to ignore (nohup, a background job) stays ignored.
    if (saved_actions[sig].sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sig == SIGTSTP) {
      action.sa_handler = on_stop_signal;
    } else if (sig == SIGCONT) {
      action.sa_handler = on_continue;
    } else {
      action.sa_handler = on_resize;
    }
    sigaction(sig, &action, nullptr);
  }
}

void remove_signal_handlers() {
  for (const int sig : handled_signals) {
    sigaction(sig, &saved_actions[sig], nullptr);
  }
}

}  // namespace

TerminalBackend::TerminalBackend(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd) {}

TerminalBackend::~TerminalBackend() {
  shutdown();
}

void TerminalBackend::start(Console& console) {
  const std::optional<std::string> term = get_env("TERM");
  const std::optional<std::string> colorterm = get_env("COLORTERM");
  const std::optional<std::string> no_color = get_env("NO_COLOR");
  const std::optional<std::string> esc_delay = get_env("ZAM_ESCDELAY");
  depth_ =
      colour_depth_from_env(c_str_or_null(term), c_str_or_null(colorterm), c_str_or_null(no_color));
  esc_delay_ms_ = esc_delay_ms_from_env(c_str_or_null(esc_delay));
  console.set_video_mode(depth_ == ColourDepth::mono ? video_mode_mono : video_mode_colour);

  have_saved_termios_ = tcgetattr(input_fd_, &saved_termios_) == 0;
  signal_in_fd = input_fd_;
  signal_out_fd = output_fd_;
  signal_saved_termios = saved_termios_;
  signal_have_termios = have_saved_termios_ ? 1 : 0;
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  set_terminal_restorer(give_terminal_back);
  install_fatal_signal_handlers();
  install_signal_handlers();
  begin(console);
}

void TerminalBackend::take_device() {
  if (have_saved_termios_) {
    termios raw = saved_termios_;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    signal_raw_termios = raw;
    tcsetattr(input_fd_, TCSAFLUSH, &raw);
  }
  raw_ = true;
  signal_terminal_raw = 1;
  // Keypad application mode.
  write_out("\x1B=");
}

void TerminalBackend::give_device_back() {
  if (!raw_) {
    return;
  }
  signal_frame_rows = std::min(device_rows(), screen_rows);
  give_terminal_back();
  raw_ = false;
}

void TerminalBackend::release_device() {
  remove_signal_handlers();
}

// Giving the terminal back leaves the cursor below the last frame; the child
// starts on a cleared terminal instead, under the caller's line.
void TerminalBackend::clear_for_child(std::string_view first_line) {
  std::string lead = "\x1B[H\x1B[2J";
  if (!first_line.empty()) {
    lead.append(first_line);
    lead += "\r\n";
  }
  write_out(lead);
}

void TerminalBackend::measure_device() {
  winsize size{};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    set_device_size(size.ws_col, size.ws_row);
  } else {
    set_device_size(screen_cols, screen_rows);
  }
  signal_frame_rows = std::min(device_rows(), screen_rows);
}

void TerminalBackend::device_invalidated() {
  shown_ = TerminalState{};
  clear_before_draw_ = true;
  notice_shown_ = false;
}

bool TerminalBackend::frame_fits() const {
  return final_frame_ || (device_cols() >= screen_cols && device_rows() >= screen_rows);
}

// The console goes on changing underneath; only the notice (and a bell) is
// written until a resize makes the terminal large enough.
void TerminalBackend::show_without_frame(bool bell) {
  std::string out;
  if (!notice_shown_) {
    out += "\x1B[0m\x1B[?25l\x1B[H\x1B[2J";
    out += size_notice_text(device_cols(), device_rows());
    // What the notice covered is drawn afresh with the next frame.
    invalidate();
    notice_shown_ = true;
    shown_.attr = -1;
    shown_.cursor_visible = 0;
    shown_.cursor_col = -1;
  }
  if (bell) {
    out += '\a';
  }
  if (!out.empty()) {
    write_out(out);
  }
}

void TerminalBackend::service_signals() {
  if (resized != 0) {
    resized = 0;
    measure_device();
    invalidate();
  }
  if (continued != 0) {
    continued = 0;
    if (raw_) {
      take_device();
    }
    measure_device();
    invalidate();
  }
  if (wake_pipe[0] >= 0) {
    char drain[64];
    while (::read(wake_pipe[0], drain, sizeof drain) > 0) {
    }
  }
}

void TerminalBackend::write_out(const std::string& bytes) {
  write_all(output_fd_, bytes);
}

void TerminalBackend::before_frame() {
  service_signals();
}

// The last frame stays on display, clipped to a small terminal, rather than
// the size notice.
void TerminalBackend::before_last_frame() {
  final_frame_ = true;
  if (notice_shown_) {
    mark_dirty();
  }
}

void TerminalBackend::draw(const std::vector<ChangedRun>& runs,
                           const FrameCursor& cursor,
                           bool bell) {
  std::string out;
  out.reserve(1024);
  if (clear_before_draw_) {
    out += "\x1B[0m\x1B[H\x1B[2J";
    shown_.attr = -1;
    clear_before_draw_ = false;
  }
  write_frame(out, runs, cursor, device_cols(), depth_, shown_);
  if (bell) {
    out += '\a';
  }
  if (!out.empty()) {
    write_out(out);
  }
}

bool TerminalBackend::read_input(int timeout_ms, bool resolve, std::vector<std::uint16_t>& keys) {
  pollfd fds[2] = {{input_fd_, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
  const int n = ::poll(fds, wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
  if (n < 0) {
    return interrupted_by_signal();
  }
  if (n == 0) {
    if (resolve) {
      parser_.resolve_pending(keys);
    }
    return true;
  }
  if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    char buffer[256];
    const ssize_t got = ::read(input_fd_, buffer, sizeof buffer);
    if (got < 0) {
      return interrupted_by_signal() || errno == EAGAIN;
    }
    if (got == 0) {
      parser_.resolve_pending(keys);
      return false;
    }
    parser_.feed(std::string_view(buffer, static_cast<std::size_t>(got)), keys);
  }
  return true;
}

bool TerminalBackend::read_keys(bool wait, std::vector<std::uint16_t>& keys) {
  if (!wait) {
    return read_input(0, false, keys);
  }
  return read_input(parser_.has_pending() ? esc_delay_ms_ : -1, true, keys);
}

// Bytes of a sequence still coming count as a key: it is on its way.
bool TerminalBackend::key_on_its_way() const {
  return parser_.has_pending();
}

void TerminalBackend::tone(int) {
  if (!tone_sounding_) {
    tone_sounding_ = true;
    queue_bell();
    flush();
  }
}

void TerminalBackend::silence() {
  tone_sounding_ = false;
}

void TerminalBackend::wait_ms(int delay_ms) {
  flush();
  sleep_ms(delay_ms);
  flush();
}

}  // namespace zam::platform
