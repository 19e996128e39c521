/*
 * Turns terminal input bytes into key codes, working on a buffer that outlives each call, since
 * one read may end in the middle of a sequence. New bytes are appended and a loop takes one key at
 * a time off the front: the first byte picks the plain, high-byte or escape path, and escape
 * sequences are split into parameters and a final byte that table-like switches map to a key. The
 * parse steps are const and only report how many bytes they used; the loop alone erases them. A
 * length of 0 means "wait for more", which cannot happen once the caller declares the input over.
 */
#include "platform/backend/key_parser.h"

#include <optional>

#include "platform/backend/keys.h"
#include "platform/console/cp437.h"

namespace zam::platform {

namespace {

// A control sequence longer than this is nobody's key.
constexpr std::size_t max_sequence_bytes = 32;

bool is_printable(unsigned char c) {
  return c >= 0x20 && c <= 0x7E;
}

// A key that arrives as one byte below 0x80 (ESC excluded).
std::uint16_t plain_key(unsigned char c) {
  switch (c) {
    case 0x00:
      return key::ctrl_at;
    // Terminals differ in which of these two bytes Backspace sends. Like Tab and Enter, 0x08
    // returns here, before the range test below would make it Ctrl+H.
    case 0x08:
    case 0x7F:
      return key::backspace;
    case 0x09:
      return key::tab;
    case 0x0A:
    case 0x0D:
      return key::enter;
    case 0x1B:
      return key::esc;
    case 0x1C:
      return key::ctrl_backslash;
    case 0x1D:
      return key::ctrl_right_bracket;
    case 0x1E:
      return key::ctrl_caret;
    case 0x1F:
      return key::ctrl_underscore;
    default:
      break;
  }
  if (c >= 0x01 && c <= 0x1A) {
    // 0x13 gives 'a' + 18 = 's', so the code is Ctrl+S, 0x1F13.
    return key::ctrl(static_cast<char>('a' + c - 1));
  }
  if (is_printable(c)) {
    return key::typed(static_cast<char>(c));
  }
  return unknown_key_code;
}

// Keys that come with xterm modifier parameters.
struct ModifiedKey {
  std::uint16_t plain = 0;
  std::uint16_t shift = 0;
  std::uint16_t ctrl = 0;
  std::uint16_t alt = 0;
};

// Shift with a cursor key gives the plain code; the keypad centre has no Alt
// code of its own.
// clang-format off
constexpr ModifiedKey cursor_up    {key::up,        key::up,        key::ctrl_up,        key::alt_up};
constexpr ModifiedKey cursor_down  {key::down,      key::down,      key::ctrl_down,      key::alt_down};
constexpr ModifiedKey cursor_right {key::right,     key::right,     key::ctrl_right,     key::alt_right};
constexpr ModifiedKey cursor_left  {key::left,      key::left,      key::ctrl_left,      key::alt_left};
constexpr ModifiedKey cursor_home  {key::home,      key::home,      key::ctrl_home,      key::alt_home};
constexpr ModifiedKey cursor_end   {key::end,       key::end,       key::ctrl_end,       key::alt_end};
constexpr ModifiedKey cursor_pgup  {key::page_up,   key::page_up,   key::ctrl_page_up,   key::alt_page_up};
constexpr ModifiedKey cursor_pgdn  {key::page_down, key::page_down, key::ctrl_page_down, key::alt_page_down};
constexpr ModifiedKey cursor_ins   {key::insert,    key::insert,    key::ctrl_insert,    key::alt_insert};
constexpr ModifiedKey cursor_del   {key::del,       key::del,       key::ctrl_del,       key::alt_del};
constexpr ModifiedKey cursor_centre{key::centre,    key::centre,    key::ctrl_centre,    key::centre};
// clang-format on

constexpr ModifiedKey function_key(int n) {  // F1-F12
  return ModifiedKey{key::f(n), key::shift_f(n), key::ctrl_f(n), key::alt_f(n)};
}

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
std::uint16_t apply_modifier(const ModifiedKey& modified, int modifier) {
  // Four modifier bits plus 1 span 1 to 16. An omitted field, still -1, must be replaced by the
  // caller or it ends up here as unknown.
  if (modifier < 1 || modifier > 16) {
    return unknown_key_code;
  }
  const int bits = modifier - 1;
  // One code stands for each key, so combinations fall to the strongest modifier: Ctrl, then Alt
  // or Meta, then Shift. Modifier 6 has bits 5 (Shift and Ctrl) and gives the Ctrl code.
  if ((bits & 4) != 0) {
    return modified.ctrl;
  }
  if ((bits & (2 | 8)) != 0) {
    return modified.alt;
  }
  if ((bits & 1) != 0) {
    return modified.shift;
  }
  return modified.plain;
}

// Shared by the CSI and SS3 forms, which use the same letters for these keys.
std::optional<ModifiedKey> letter_final_key(unsigned char final_byte) {
  switch (final_byte) {
    case 'A':
      return cursor_up;
    case 'B':
      return cursor_down;
    case 'C':
      return cursor_right;
    case 'D':
      return cursor_left;
    case 'H':
      return cursor_home;
    case 'F':
      return cursor_end;
    case 'E':
    case 'G':
      return cursor_centre;
    case 'P':
      return function_key(1);
    case 'Q':
      return function_key(2);
    case 'R':
      return function_key(3);
    case 'S':
      return function_key(4);
    default:
      return std::nullopt;
  }
}

// The numbering skips 16 and 22, hence the changing offsets: 15 is F5, 17 is F6, 21 is F10 and 23
// is F11. A missing number (-1) matches nothing.
std::optional<ModifiedKey> tilde_key(int n) {
  switch (n) {
    case 1:
    case 7:
      return cursor_home;
    case 2:
      return cursor_ins;
    case 3:
      return cursor_del;
    case 4:
    case 8:
      return cursor_end;
    case 5:
      return cursor_pgup;
    case 6:
      return cursor_pgdn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return function_key(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return function_key(n - 11);
    case 23:
      return function_key(11);
    case 24:
      return function_key(12);
    default:
      return std::nullopt;
  }
}

// Parameters "n" or "n;m" (empty fields default), decimal only.
struct Params {
  bool ok = true;
  int count = 0;
  // -1 marks a field left empty, as distinct from a 0 that was sent: ";5" gives count 2 and values
  // -1 and 5.
  int value[2] = {-1, -1};
};

Params parse_params(std::string_view text) {
  Params params;
  if (text.empty()) {
    return params;
  }
  params.count = 1;
  for (const char c : text) {
    if (c == ';') {
      if (params.count == 2) {
        params.ok = false;
        return params;
      }
      ++params.count;
    } else if (c >= '0' && c <= '9') {
      int& v = params.value[params.count - 1];
      // The first digit replaces the -1 mark. The limit is tested after every digit, so v never
      // passes 99999 and cannot overflow, however long the digit string.
      v = (v < 0 ? 0 : v) * 10 + (c - '0');
      if (v > 9999) {
        params.ok = false;
        return params;
      }
    } else {
      params.ok = false;  // private markers and sub-parameters
      return params;
    }
  }
  return params;
}

std::uint16_t csi_key(std::string_view params_text, unsigned char final_byte) {
  const Params params = parse_params(params_text);
  if (!params.ok) {
    return unknown_key_code;
  }
  // Without a second field, or with an empty one, the modifier is 1, meaning none held. "1;5" with
  // final A gives 5, hence Ctrl+Up.
  const int modifier = params.count == 2 ? (params.value[1] < 0 ? 1 : params.value[1]) : 1;
  if (final_byte == '~') {
    const std::optional<ModifiedKey> modified = tilde_key(params.value[0]);
    return modified ? apply_modifier(*modified, modifier) : unknown_key_code;
  }
  // Shift+Tab has its own final byte, so it is known only without parameters.
  if (final_byte == 'Z' && params.count == 0) {
    return key::shift_tab;
  }
  const std::optional<ModifiedKey> modified = letter_final_key(final_byte);
  if (!modified) {
    return unknown_key_code;
  }
  // "CSI A" or "CSI 1;5A"; a lone first parameter other than 1 is not a key.
  if (params.count == 1 && params.value[0] > 1) {
    return unknown_key_code;
  }
  return apply_modifier(*modified, modifier);
}

// The keypad finals are matched first and ignore any parameters; the rest share the CSI letters.
// Here a single parameter is the modifier itself, not a leading 1 as in CSI: ESC O 5 P is Ctrl+F1.
std::uint16_t ss3_key(std::string_view params_text, unsigned char final_byte) {
  // Keypad keys in application mode give what the keypad gives with NumLock on.
  switch (final_byte) {
    case 'p':
      return key::keypad_0;
    case 'q':
      return key::keypad_1;
    case 'r':
      return key::keypad_2;
    case 's':
      return key::keypad_3;
    case 't':
      return key::keypad_4;
    case 'u':
      return key::keypad_5;
    case 'v':
      return key::keypad_6;
    case 'w':
      return key::keypad_7;
    case 'x':
      return key::keypad_8;
    case 'y':
      return key::keypad_9;
    case 'M':
      return key::enter;
    case 'j':
      return key::keypad_star;
    case 'k':
      return key::keypad_plus;
    case 'l':
      return key::typed(',');
    case 'm':
      return key::keypad_minus;
    case 'n':
      return key::keypad_period;
    case 'o':
      return key::typed('/');
    case 'X':
      return key::typed('=');
    default:
      break;
  }
  const std::optional<ModifiedKey> modified = letter_final_key(final_byte);
  if (!modified) {
    return unknown_key_code;
  }
  int modifier = 1;
  if (!params_text.empty()) {
    const Params params = parse_params(params_text);
    if (!params.ok || params.count != 1) {
      return unknown_key_code;
    }
    modifier = params.value[0];
  }
  return apply_modifier(*modified, modifier);
}

bool is_continuation(unsigned char c) {
  return c >= 0x80 && c <= 0xBF;
}

// Length of the sequence a lead byte announces, or 0 for a byte that cannot lead one: continuation
// bytes, 0xC0 and 0xC1 (overlong forms only) and those above 0xF4 (past U+10FFFF).
int utf8_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  return 0;
}

}  // namespace

// Needs at least one pending byte; run checks that before calling.
KeyParser::Step KeyParser::parse_one(bool at_end) const {
  const auto first = static_cast<unsigned char>(pending_[0]);
  if (first >= 0x80) {
    return parse_high_byte(at_end);
  }
  if (first == 0x1B) {
    return parse_escape(at_end);
  }
  return Step{1, plain_key(first)};
}

KeyParser::Step KeyParser::parse_high_byte(bool at_end) const {
  const auto* p = reinterpret_cast<const unsigned char*>(pending_.data());
  const std::size_t n = pending_.size();
  // Alt sets the top bit of an 8-bit meta key.
  const int length = utf8_length(p[0]);
  // A lead byte may also be a meta key, and only the next byte tells them apart. 0xE9 followed by
  // 'A' is no UTF-8, so it becomes Alt+i, and 'A' is parsed next.
  if (length > 0 && (n == 1 || is_continuation(p[1]))) {
    std::size_t have = 1;
    while (have < n && have < static_cast<std::size_t>(length) && is_continuation(p[have])) {
      ++have;
    }
    if (have < static_cast<std::size_t>(length)) {
      if (have == n && !at_end) {
        return Step{};
      }
      if (have > 1) {
        // The valid start of a broken character counts as one unknown key; the byte that broke it
        // stays for the next step.
        return Step{have, unknown_key_code};
      }
      // A lone lead byte: taken as meta below.
    } else {
      // The shift leaves just the lead's payload bits: 5, 4 or 3 for lengths 2, 3 and 4. C3 A9
      // gives 3, then (3 << 6) | 0x29 = U+00E9.
      char32_t cp = p[0] & (0x7F >> length);
      for (int i = 1; i < length; ++i) {
        cp = (cp << 6) | (p[i] & 0x3F);
      }
      const std::optional<std::uint8_t> ch = cp437_from_unicode(cp);
      return Step{static_cast<std::size_t>(length), ch ? key::character(*ch) : unknown_key_code};
    }
  }
  const unsigned char base = p[0] & 0x7F;
  return Step{1, is_printable(base) ? key::alt(static_cast<char>(base)) : unknown_key_code};
}

KeyParser::Step KeyParser::parse_escape(bool at_end) const {
  const std::size_t n = pending_.size();
  const bool alt_prefix = mode_ == EscapeMode::alt_prefix;
  if (n == 1) {
    // Even in lone mode a single ESC has to wait, as [ or O may still follow.
    return at_end ? Step{1, key::esc} : Step{};
  }
  const auto second = static_cast<unsigned char>(pending_[1]);
  if (second != '[' && second != 'O') {
    if (!alt_prefix) {
      // Only ESC is taken, so the byte after it is parsed as a key of its own: ESC x gives Esc,
      // then x.
      return Step{1, key::esc};
    }
    if (is_printable(second)) {
      return Step{2, key::alt(static_cast<char>(second))};
    }
    switch (second) {
      case 0x0D:
        return Step{2, key::alt_enter};
      case 0x08:
      case 0x7F:
        return Step{2, key::alt_backspace};
      case 0x09:
        return Step{2, key::alt_tab};
      default:
        // Another ESC, a high byte or some other control byte starts afresh: ESC ESC [ A gives
        // Esc, then Up.
        return Step{1, key::esc};
    }
  }
  if (n == 2) {
    if (!at_end) {
      return Step{};
    }
    // Typed rather than sent: Alt+[ or Alt+O.
    return Step{2, alt_prefix ? key::alt(static_cast<char>(second)) : unknown_key_code};
  }
  return parse_control_sequence(at_end);
}

// Reads p[2] unchecked, relying on parse_escape to pass on only three or more pending bytes.
KeyParser::Step KeyParser::parse_control_sequence(bool at_end) const {
  const auto* p = reinterpret_cast<const unsigned char*>(pending_.data());
  const std::size_t n = pending_.size();
  const unsigned char second = p[1];
  // Tested before the general grammar, where the second [ would itself be a final byte and leave
  // the letter to be read as typed.
  if (second == '[' && p[2] == '[') {
    // Linux console F1-F5: ESC [ [ A to E.
    if (n == 3) {
      return at_end ? Step{3, unknown_key_code} : Step{};
    }
    if (p[3] >= 'A' && p[3] <= 'E') {
      return Step{4, function_key(p[3] - 'A' + 1).plain};
    }
    if (p[3] >= 0x40 && p[3] <= 0x7E) {
      return Step{4, unknown_key_code};
    }
    return Step{3, unknown_key_code};
  }

  std::size_t j = 2;
  while (j < n && p[j] >= 0x30 && p[j] <= 0x3F) {
    ++j;
  }
  const std::size_t params_end = j;
  while (j < n && p[j] >= 0x20 && p[j] <= 0x2F) {
    ++j;
  }
  // Given up on at the same length however the bytes arrive, so that the keys
  // never depend on how reads split them.
  if (j >= max_sequence_bytes) {
    return Step{j, unknown_key_code,
                j > params_end ? Unfinished::from_intermediates : Unfinished::from_parameters};
  }
  if (j == n) {
    return at_end ? Step{n, unknown_key_code} : Step{};
  }
  if (p[j] < 0x40 || p[j] > 0x7E) {
    // Broken off by a byte that cannot continue it: that byte starts afresh.
    return Step{j, unknown_key_code};
  }
  if (j != params_end) {
    // No known key uses intermediate bytes, but the sequence is consumed through its final byte so
    // that none of it shows up as typed text.
    return Step{j + 1, unknown_key_code};
  }
  // For ESC [ 1 ; 5 A, params_end is 5 and the view is "1;5". It points into pending_, so it must
  // be used before run erases those bytes.
  const std::string_view params(pending_.data() + 2, params_end - 2);
  const std::uint16_t code = second == '[' ? csi_key(params, p[j]) : ss3_key(params, p[j]);
  return Step{j + 1, code};
}

// Each pass removes bytes, leaves discarding or returns, so the loop ends. With at_end set every
// step has a length, and pending_ is left empty.
void KeyParser::run(bool at_end, std::vector<std::uint16_t>& keys) {
  while (!pending_.empty()) {
    if (discarding_) {
      // The rest of the overlong sequence, by the same grammar as parse_one.
      const auto c = static_cast<unsigned char>(pending_.front());
      if (c >= 0x20 && c <= 0x2F) {
        discarding_intermediates_ = true;
        pending_.erase(0, 1);
        continue;
      }
      // A parameter byte cannot follow an intermediate one, so once those have begun it ends the
      // dropping and is parsed as a new key.
      if (c >= 0x30 && c <= 0x3F && !discarding_intermediates_) {
        pending_.erase(0, 1);
        continue;
      }
      discarding_ = false;
      // The final byte belongs to the dropped sequence and goes with it; any other byte, such as
      // ESC, stays to begin the next key.
      if (c >= 0x40 && c <= 0x7E) {
        pending_.erase(0, 1);
      }
      continue;
    }
    const Step step = parse_one(at_end);
    if (step.length == 0) {
      return;
    }
    // An overlong sequence: the rest of it, still to come, is dropped too.
    discarding_ = step.unfinished != Unfinished::nothing;
    discarding_intermediates_ = step.unfinished == Unfinished::from_intermediates;
    keys.push_back(step.code);
    pending_.erase(0, step.length);
  }
}

void KeyParser::feed(std::string_view bytes, std::vector<std::uint16_t>& keys) {
  pending_.append(bytes);
  run(false, keys);
}

void KeyParser::resolve_pending(std::vector<std::uint16_t>& keys) {
  run(true, keys);
  // Cleared after run, which may itself set these flags. Otherwise the next key typed after the
  // timeout would be swallowed as the tail of the old sequence.
  discarding_ = false;
  discarding_intermediates_ = false;
}

}  // namespace zam::platform
