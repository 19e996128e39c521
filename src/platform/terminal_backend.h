// The backend for a real terminal: raw mode, the 80x25 grid drawn at the
// top-left with ANSI sequences, keys parsed from the terminal's bytes.
#pragma once

#include "platform/headless_backend.h"

namespace zam::platform {

class TerminalBackend : public HeadlessBackend {
 public:
  bool is_terminal() const override {
    return true;
  }
};

}  // namespace zam::platform
