// Fatal signals on POSIX: the handler that gives the terminal back and
// removes the temporary files before the signal takes its default action.
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "platform/process/signals.h"

namespace zam::platform {

namespace {

// Everything here is read by the handler, so it is fixed-size and set up
// before the handler can run.

// The temporary files a fatal signal removes.  The bulletins are written on
// threads of their own, so a slot is claimed with an atomic exchange: free,
// being filled in, then in use.
constexpr int temporary_slots = 8;
constexpr int slot_free = 0;
constexpr int slot_filling = 1;
constexpr int slot_used = 2;
struct TemporarySlot {
  std::atomic<int> state{slot_free};
  int dir_fd = -1;
  char name[NAME_MAX + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots");
TemporarySlot temporaries[temporary_slots];

void (*volatile terminal_restorer)() = nullptr;

struct sigaction inherited_actions[NSIG];
bool inherited_saved[NSIG] = {};
bool handlers_installed = false;
thread_local int block_depth = 0;
thread_local sigset_t mask_before_block;

// Every signal whose default action ends the process, SIGXFSZ and SIGPIPE
// apart, which are ignored.
std::vector<int> fatal_signals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,
                              SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM,
                              SIGTERM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS};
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

void remove_temporaries() {
  for (TemporarySlot& slot : temporaries) {
    int used = slot_used;
    if (slot.state.compare_exchange_strong(used, slot_free)) {
      unlinkat(slot.dir_fd, slot.name, 0);
    }
  }
}

// hold_fatal_signals: how many holds are open, and the first signal that
// came while one was.
std::atomic<int> holds{0};
std::atomic<int> held_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the holds");

// A signal that the process's own instructions raise: returning from its
// handler would only run the faulting instruction again.
bool is_fault(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE || sig == SIGTRAP ||
         sig == SIGSYS || sig == SIGABRT;
}

// Whether sig is kept for release_fatal_signals.  A release that came
// between our look at the holds and our keeping it would never see it, so
// the holds are looked at again, and the signal taken back if they are gone.
bool keep_for_release(int sig) {
  if (is_fault(sig) || holds.load() == 0) {
    return false;
  }
  int none = 0;
  held_signal.compare_exchange_strong(none, sig);
  return holds.load() > 0 || held_signal.exchange(0) == 0;
}

void on_fatal_signal(int sig) {
  const int saved_errno = errno;
  if (keep_for_release(sig)) {
    errno = saved_errno;
    return;
  }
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

void save_inherited(int sig) {
  if (!inherited_saved[sig] && sigaction(sig, nullptr, &inherited_actions[sig]) == 0) {
    inherited_saved[sig] = true;
  }
}

}  // namespace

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
  save_inherited(SIGXFSZ);
  signal(SIGXFSZ, SIG_IGN);
  // A FIFO's reader that goes away early must cost that one bulletin (its
  // write fails with EPIPE and is reported), not the run and the other one.
  save_inherited(SIGPIPE);
  signal(SIGPIPE, SIG_IGN);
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
  if (block_depth++ == 0) {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &mask_before_block);
  }
}

void unblock_signals() {
  if (block_depth > 0 && --block_depth == 0) {
    pthread_sigmask(SIG_SETMASK, &mask_before_block, nullptr);
  }
}

void hold_fatal_signals() {
  holds.fetch_add(1);
}

void release_fatal_signals() {
  if (holds.fetch_sub(1) == 1) {
    const int sig = held_signal.exchange(0);
    if (sig != 0) {
      raise(sig);
    }
  }
}

int register_temporary_file(int dir_fd, const std::string& name) {
  if (name.size() > NAME_MAX) {
    return -1;
  }
  for (int i = 0; i < temporary_slots; ++i) {
    TemporarySlot& slot = temporaries[i];
    int free = slot_free;
    if (slot.state.compare_exchange_strong(free, slot_filling)) {
      slot.dir_fd = dir_fd;
      std::memcpy(slot.name, name.c_str(), name.size() + 1);
      slot.state.store(slot_used);
      return i;
    }
  }
  return -1;
}

void forget_temporary_file(int slot) {
  if (slot >= 0 && slot < temporary_slots) {
    temporaries[slot].state.store(slot_free);
  }
}

}  // namespace zam::platform
