// SIGALRM every 200 microseconds while it lives, with a handler that does not
// restart system calls: every blocking call in the thread is interrupted.
#pragma once

#include <sys/time.h>

#include <atomic>
#include <csignal>

namespace zam::platform::testing {

class SignalStorm {
 public:
  SignalStorm() {
    count() = 0;
    struct sigaction action {};
    action.sa_handler = [](int) { ++count(); };
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART
    sigaction(SIGALRM, &action, &saved_);
    itimerval every{{0, 200}, {0, 200}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~SignalStorm() {
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &saved_, nullptr);
  }
  SignalStorm(const SignalStorm&) = delete;
  SignalStorm& operator=(const SignalStorm&) = delete;

  static std::atomic<int>& count() {
    static std::atomic<int> signals{0};
    return signals;
  }

 private:
  struct sigaction saved_ {};
};

// Keeps SIGALRM away from the calling thread while it lives.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, &saved_);
  }
  ~SignalsBlocked() {
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t saved_{};
};

}  // namespace zam::platform::testing
