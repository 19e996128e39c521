// Terminal input bytes to BIOS key codes (scan code in the high byte,
// character in the low byte).  Pure: fed bytes, it hands back key codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/keys.h"

namespace zam::platform {

// The code given for a sequence we do not know.
inline constexpr std::uint16_t unknown_key_code = key::unknown;

class KeyParser {
 public:
  enum class EscapeMode {
    // ESC and a printable byte (other than [ and O) together are Alt+key, as a
    // terminal sends them; a lone ESC is known only when no byte follows in
    // time.
    alt_prefix,
    // ESC not followed by [ or O is ESC itself (input from a pipe, which has
    // no timing to tell Alt+key from ESC and a key).
    lone,
  };

  explicit KeyParser(EscapeMode mode = EscapeMode::alt_prefix) : mode_(mode) {}

  // Parses the bytes that arrived; every complete key is appended to keys.  A
  // sequence cut short stays pending for the next call.  Each key takes at
  // least one byte, so there are never more keys than bytes.
  void feed(std::string_view bytes, std::vector<std::uint16_t>& keys);

  // No further byte came in time (the ESC timeout passed, or input ended):
  // the pending bytes are taken as they are, a lone ESC, Alt+[, or one
  // unknown_key_code for a sequence cut short.
  void resolve_pending(std::vector<std::uint16_t>& keys);

  // Whether bytes are waiting for the rest of a sequence.
  bool has_pending() const {
    return !pending_.empty();
  }

 private:
  // What of a control sequence given up on before its end is still to come,
  // and dropped as it comes.
  enum class Unfinished {
    nothing,
    // its parameter bytes, intermediate bytes and final byte
    from_parameters,
    // its intermediate bytes and final byte, as those had begun
    from_intermediates,
  };
  struct Step {
    std::size_t length = 0;  // bytes taken; 0 while the sequence is incomplete
    std::uint16_t code = 0;
    Unfinished unfinished = Unfinished::nothing;
  };
  // The first key of pending_; at_end: no byte is still to come.
  Step parse_one(bool at_end) const;
  // A UTF-8 character, or an 8-bit meta key.
  Step parse_high_byte(bool at_end) const;
  // ESC, Alt+key, or a control sequence.
  Step parse_escape(bool at_end) const;
  // After ESC [ or ESC O: the parameter bytes, intermediate bytes and final
  // byte, or the Linux console's ESC [ [ and a letter.
  Step parse_control_sequence(bool at_end) const;
  void run(bool at_end, std::vector<std::uint16_t>& keys);

  EscapeMode mode_;
  std::string pending_;
  // Inside an overlong control sequence: its remaining parameter and
  // intermediate bytes and its final byte are dropped.
  bool discarding_ = false;
  bool discarding_intermediates_ = false;
};

}  // namespace zam::platform
