/*
 * Finds the path and open image of the running program, cleans up when a fatal signal arrives, and
 * ends the process in a fixed order. init_program_path or set_program_path has to run before
 * program_path returns anything but an empty string. The signal half shares a fixed table of
 * slots: register_temporary_file fills one, forget_temporary_file frees it, and the handler
 * removes the files of those still in use before it passes the signal on to the earlier
 * disposition. end_process shuts the backend down, prints the deferred error lines, then calls the
 * hook or exits.
 */
#include "platform/process/process.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend/backend.h"

namespace zam::platform {

namespace {

// A static inside a function is built at first use, so no other file's static initialization can
// come too early for it.
std::string& path_storage() {
  static std::string path;
  return path;
}

bool path_resolved = false;
// Set once the path had to be worked out from argv0; set_program_path clears it.
bool path_is_guess = false;

File& image_storage() {
  static File image;
  return image;
}

std::vector<std::string>& deferred_lines() {
  static std::vector<std::string> lines;
  return lines;
}

std::function<void(int)>& end_hook() {
  static std::function<void(int)> hook;
  return hook;
}

// Inode numbers are unique only within one device, so both must match.
bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path that /proc/self/exe names, for saves.  A save that landed between
// our exec and this reading leaves "<path> (deleted)": the path itself then
// holds the new program file, which is where the next save belongs.
std::string path_of_image(int image_fd) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) {
    return "";
  }
  // readlink writes no terminating null, so the length comes from n.
  std::string path(buffer, static_cast<std::size_t>(n));
  struct stat image {};
  struct stat named {};
  // Comparing the files first keeps a program whose real name ends in " (deleted)" from losing
  // that ending.
  if (image_fd >= 0 && fstat(image_fd, &image) == 0 && stat(path.c_str(), &named) == 0 &&
      same_file(image, named)) {
    return path;
  }
  constexpr std::string_view deleted = " (deleted)";
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(),
                                                   deleted.data(), deleted.size()) == 0) {
    // "/opt/tool (deleted)" has 19 characters; without the last 10 it is "/opt/tool", taken only
    // if a regular file is there now.
    std::string live = path.substr(0, path.size() - deleted.size());
    if (stat(live.c_str(), &named) == 0 && S_ISREG(named.st_mode)) {
      return live;
    }
  }
  return path;
}

// Directories can carry execute permission too, hence the test for a regular file.
bool is_runnable_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// ---------------------------------------------------------------------------
// Fatal signals.  Everything here is read by the handler, so it is fixed-size
// and set up before the handler can run.

// The temporary files a fatal signal removes.
constexpr int temporary_slots = 8;
struct TemporarySlot {
  volatile sig_atomic_t used = 0;
  int dir_fd = -1;
  char name[NAME_MAX + 1] = {};
};
TemporarySlot temporaries[temporary_slots];

void (*volatile terminal_restorer)() = nullptr;

struct sigaction inherited_actions[NSIG];
// Marks which entries of inherited_actions are filled, so that only those are ever put back.
bool inherited_saved[NSIG] = {};
bool handlers_installed = false;
int block_depth = 0;
sigset_t mask_before_block;

// Every signal whose default action ends the process, SIGXFSZ apart.
std::vector<int> fatal_signals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                              SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                              SIGALRM, SIGTERM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGIO
  signals.push_back(SIGIO);
#endif
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    signals.push_back(sig);
  }
#endif
  return signals;
}

// Names are looked up relative to dir_fd, so that descriptor must stay open for as long as its
// slot is in use.
void remove_temporaries() {
  for (TemporarySlot& slot : temporaries) {
    if (slot.used != 0) {
      unlinkat(slot.dir_fd, slot.name, 0);
      slot.used = 0;
    }
  }
}

void on_fatal_signal(int sig) {
  // An inherited handler may let the program go on, and the interrupted code must then find its
  // errno unchanged.
  const int saved_errno = errno;
  void (*restore)() = terminal_restorer;
  if (restore != nullptr) {
    restore();
  }
  remove_temporaries();
  // Whatever handled it before (the default action, or a sanitizer) takes it
  // from here, once this handler returns and the signal is unblocked.
  sigaction(sig, &inherited_actions[sig], nullptr);
  raise(sig);
  errno = saved_errno;
}

// Only the first save counts: a later one would record our own handler as the inherited one.
void save_inherited(int sig) {
  if (!inherited_saved[sig] && sigaction(sig, nullptr, &inherited_actions[sig]) == 0) {
    inherited_saved[sig] = true;
  }
}

}  // namespace

void init_program_path(const char* argv0) {
  if (path_resolved) {
    return;
  }
  File& image = image_storage();
  if (image.open("/proc/self/exe", OpenMode::read_only)) {
    path_storage() = path_of_image(image.descriptor());
  }
  if (path_storage().empty() && argv0 != nullptr) {
    const char* path_value = std::getenv("PATH");
    std::string search = path_value != nullptr ? path_value : "/bin:/usr/bin";
    path_storage() = resolve_argv0(argv0, search, is_runnable_file);
    path_is_guess = true;
    // When /proc/self/exe could not be opened, the image comes from the guessed path instead.
    if (!image.is_open() && !path_storage().empty()) {
      image.open(path_storage(), OpenMode::read_only);
    }
  }
  path_resolved = true;
}

const std::string& program_path() {
  return path_storage();
}

bool program_path_is_guess() {
  return path_is_guess;
}

File& program_image() {
  return image_storage();
}

// Closes the image, which belonged to the earlier path, and makes a later init_program_path do
// nothing.
void set_program_path(std::string path) {
  path_storage() = std::move(path);
  image_storage().close();
  path_is_guess = false;
  path_resolved = true;
}

// A name with a slash is returned untested; otherwise the first runnable match wins, or "" if
// there is none. For argv0 "zam" and "/bin::/usr/bin" it tries "/bin/zam", "./zam" and
// "/usr/bin/zam", an empty entry being the current directory.
std::string resolve_argv0(std::string_view argv0,
                          std::string_view path_value,
                          const std::function<bool(const std::string&)>& is_runnable) {
  if (argv0.find('/') != std::string_view::npos) {
    return std::string(argv0);
  }
  if (argv0.empty()) {
    return "";
  }
  std::size_t at = 0;
  for (;;) {
    const std::size_t colon = path_value.find(':', at);
    std::string_view dir =
        path_value.substr(at, colon == std::string_view::npos ? colon : colon - at);
    const std::string candidate =
        (dir.empty() ? std::string(".") : std::string(dir)) + "/" + std::string(argv0);
    if (is_runnable(candidate)) {
      return candidate;
    }
    if (colon == std::string_view::npos) {
      return "";
    }
    at = colon + 1;
  }
}

void install_fatal_signal_handlers() {
  if (handlers_installed) {
    return;
  }
  handlers_installed = true;
  struct sigaction action {};
  sigfillset(&action.sa_mask);  // one cleanup at a time
  action.sa_flags = SA_RESTART;
  action.sa_handler = on_fatal_signal;
  for (const int sig : fatal_signals()) {
    save_inherited(sig);
    // A signal our parent told us to ignore (nohup, a background job) stays ignored.
    if (inherited_saved[sig] && inherited_actions[sig].sa_handler != SIG_IGN) {
      sigaction(sig, &action, nullptr);
    }
  }
  // Saved first because an ignored signal stays ignored across exec: restore_inherited_signals
  // needs the old disposition for a child.
  save_inherited(SIGXFSZ);
  signal(SIGXFSZ, SIG_IGN);
}

void set_terminal_restorer(void (*restore)()) {
  terminal_restorer = restore;
}

void restore_inherited_signals() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (inherited_saved[sig]) {
      sigaction(sig, &inherited_actions[sig], nullptr);
    }
  }
}

void block_signals() {
  // Only the outermost call saves the mask; a nested one would save the fully blocked mask, and
  // the last unblock would then restore that.
  if (block_depth++ == 0) {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &mask_before_block);
  }
}

void unblock_signals() {
  // A call without a matching block_signals leaves depth and mask alone.
  if (block_depth > 0 && --block_depth == 0) {
    sigprocmask(SIG_SETMASK, &mask_before_block, nullptr);
  }
}

int register_temporary_file(int dir_fd, const std::string& name) {
  // The slot's array holds NAME_MAX characters and the terminating null, which the copy below
  // includes.
  if (name.size() > NAME_MAX) {
    return -1;
  }
  for (int i = 0; i < temporary_slots; ++i) {
    TemporarySlot& slot = temporaries[i];
    if (slot.used == 0) {
      slot.dir_fd = dir_fd;
      std::memcpy(slot.name, name.c_str(), name.size() + 1);
      // Set last, since the handler takes a slot marked used to have its directory and name in
      // place.
      slot.used = 1;
      return i;
    }
  }
  return -1;
}

void forget_temporary_file(int slot) {
  // The range check lets callers pass on the -1 of a failed registration.
  if (slot >= 0 && slot < temporary_slots) {
    temporaries[slot].used = 0;
  }
}

void defer_error_message(std::string line) {
  deferred_lines().push_back(std::move(line));
}

void end_process(int code) {
  shutdown_backend();
  std::fflush(stdout);
  for (const std::string& line : deferred_lines()) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  // Should the hook leave by an exception, a later call does not print these lines again.
  deferred_lines().clear();
  std::fflush(stderr);
  if (end_hook()) {
    end_hook()(code);
    // The hook must not return; make sure the process ends anyway.
    std::abort();
  }
  std::exit(code);
}

void set_end_process_hook(std::function<void(int)> hook) {
  end_hook() = std::move(hook);
}

}  // namespace zam::platform
