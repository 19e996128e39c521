#include "platform/backend/key_parser.h"

#include <optional>

#include "platform/console/cp437.h"

namespace zam::platform {

namespace {

// A control sequence longer than this is nobody's key.
constexpr std::size_t max_sequence_bytes = 32;

// US layout scan codes for 0x20-0x7E.
// clang-format off
constexpr std::uint8_t us_scan[0x5F] = {
  //  sp     !     "     #     $     %     &     '     (     )     *     +     ,     -     .     /
  0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
  //   0     1     2     3     4     5     6     7     8     9     :     ;     <     =     >     ?
  0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
  //   @     A     B     C     D     E     F     G     H     I     J     K     L     M     N     O
  0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
  //   P     Q     R     S     T     U     V     W     X     Y     Z     [     \     ]     ^     _
  0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
  //   `     a     b     c     d     e     f     g     h     i     j     k     l     m     n     o
  0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
  //   p     q     r     s     t     u     v     w     x     y     z     {     |     }     ~
  0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};
// clang-format on

std::uint16_t make_code(int scan, int ch) {
  return static_cast<std::uint16_t>((scan << 8) | ch);
}

bool is_printable(unsigned char c) {
  return c >= 0x20 && c <= 0x7E;
}

// A key that arrives as one byte below 0x80 (ESC excluded).
std::uint16_t plain_key(unsigned char c) {
  switch (c) {
    case 0x00:
      return 0x0300;  // Ctrl+@, as Ctrl+2 on a PC
    case 0x08:
    case 0x7F:
      return 0x0E08;
    case 0x09:
      return 0x0F09;
    case 0x0A:
    case 0x0D:
      return 0x1C0D;
    case 0x1B:
      return 0x011B;
    case 0x1C:
      return 0x2B1C;
    case 0x1D:
      return 0x1B1D;
    case 0x1E:
      return 0x071E;
    case 0x1F:
      return 0x0C1F;
    default:
      break;
  }
  if (c >= 0x01 && c <= 0x1A) {
    return make_code(us_scan['a' + c - 1 - 0x20], c);
  }
  if (is_printable(c)) {
    return make_code(us_scan[c - 0x20], c);
  }
  return unknown_key_code;
}

// Alt with a printable key: the key's scan code and character 0; the digit row
// has its own Alt codes (Alt+1 0x7800 to Alt+= 0x8300).
std::uint16_t alt_key(unsigned char c) {
  if (c == ' ') {
    return 0x3920;
  }
  const int scan = us_scan[c - 0x20];
  if (scan >= 0x02 && scan <= 0x0D) {
    return make_code(scan + 0x76, 0);
  }
  return make_code(scan, 0);
}

// Keys that come with xterm modifier parameters.
struct ModifiedKey {
  std::uint16_t plain = 0;
  std::uint16_t shift = 0;
  std::uint16_t ctrl = 0;
  std::uint16_t alt = 0;
};

// clang-format off
constexpr ModifiedKey key_up    {0x4800, 0x4800, 0x8D00, 0x9800};
constexpr ModifiedKey key_down  {0x5000, 0x5000, 0x9100, 0xA000};
constexpr ModifiedKey key_right {0x4D00, 0x4D00, 0x7400, 0x9D00};
constexpr ModifiedKey key_left  {0x4B00, 0x4B00, 0x7300, 0x9B00};
constexpr ModifiedKey key_home  {0x4700, 0x4700, 0x7700, 0x9700};
constexpr ModifiedKey key_end   {0x4F00, 0x4F00, 0x7500, 0x9F00};
constexpr ModifiedKey key_pgup  {0x4900, 0x4900, 0x8400, 0x9900};
constexpr ModifiedKey key_pgdn  {0x5100, 0x5100, 0x7600, 0xA100};
constexpr ModifiedKey key_ins   {0x5200, 0x5200, 0x9200, 0xA200};
constexpr ModifiedKey key_del   {0x5300, 0x5300, 0x9300, 0xA300};
constexpr ModifiedKey key_centre{0x4C00, 0x4C00, 0x8F00, 0x4C00};
constexpr ModifiedKey key_f11   {0x8500, 0x8700, 0x8900, 0x8B00};
constexpr ModifiedKey key_f12   {0x8600, 0x8800, 0x8A00, 0x8C00};
// clang-format on

ModifiedKey function_key(int n) {  // F1-F10
  const int i = n - 1;
  return ModifiedKey{make_code(0x3B + i, 0), make_code(0x54 + i, 0), make_code(0x5E + i, 0),
                     make_code(0x68 + i, 0)};
}

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
std::uint16_t apply_modifier(const ModifiedKey& key, int modifier) {
  if (modifier < 1 || modifier > 16) {
    return unknown_key_code;
  }
  const int bits = modifier - 1;
  if ((bits & 4) != 0) {
    return key.ctrl;
  }
  if ((bits & (2 | 8)) != 0) {
    return key.alt;
  }
  if ((bits & 1) != 0) {
    return key.shift;
  }
  return key.plain;
}

std::optional<ModifiedKey> letter_final_key(unsigned char final_byte) {
  switch (final_byte) {
    case 'A':
      return key_up;
    case 'B':
      return key_down;
    case 'C':
      return key_right;
    case 'D':
      return key_left;
    case 'H':
      return key_home;
    case 'F':
      return key_end;
    case 'E':
    case 'G':
      return key_centre;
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

std::optional<ModifiedKey> tilde_key(int n) {
  switch (n) {
    case 1:
    case 7:
      return key_home;
    case 2:
      return key_ins;
    case 3:
      return key_del;
    case 4:
    case 8:
      return key_end;
    case 5:
      return key_pgup;
    case 6:
      return key_pgdn;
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
      return key_f11;
    case 24:
      return key_f12;
    default:
      return std::nullopt;
  }
}

// Parameters "n" or "n;m" (empty fields default), decimal only.
struct Params {
  bool ok = true;
  int count = 0;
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
  const int modifier = params.count == 2 ? (params.value[1] < 0 ? 1 : params.value[1]) : 1;
  if (final_byte == '~') {
    const std::optional<ModifiedKey> key = tilde_key(params.value[0]);
    return key ? apply_modifier(*key, modifier) : unknown_key_code;
  }
  if (final_byte == 'Z' && params.count == 0) {
    return 0x0F00;  // Shift+Tab
  }
  const std::optional<ModifiedKey> key = letter_final_key(final_byte);
  if (!key) {
    return unknown_key_code;
  }
  // "CSI A" or "CSI 1;5A"; a lone first parameter other than 1 is not a key.
  if (params.count == 1 && params.value[0] > 1) {
    return unknown_key_code;
  }
  return apply_modifier(*key, modifier);
}

std::uint16_t ss3_key(std::string_view params_text, unsigned char final_byte) {
  // Keypad keys in application mode give what the keypad gives with NumLock on.
  switch (final_byte) {
    case 'p':
      return 0x5230;
    case 'q':
      return 0x4F31;
    case 'r':
      return 0x5032;
    case 's':
      return 0x5133;
    case 't':
      return 0x4B34;
    case 'u':
      return 0x4C35;
    case 'v':
      return 0x4D36;
    case 'w':
      return 0x4737;
    case 'x':
      return 0x4838;
    case 'y':
      return 0x4939;
    case 'M':
      return 0x1C0D;
    case 'j':
      return 0x372A;
    case 'k':
      return 0x4E2B;
    case 'l':
      return 0x332C;
    case 'm':
      return 0x4A2D;
    case 'n':
      return 0x532E;
    case 'o':
      return 0x352F;
    case 'X':
      return 0x0D3D;
    default:
      break;
  }
  const std::optional<ModifiedKey> key = letter_final_key(final_byte);
  if (!key) {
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
  return apply_modifier(*key, modifier);
}

bool is_continuation(unsigned char c) {
  return c >= 0x80 && c <= 0xBF;
}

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

KeyParser::Step KeyParser::parse_one(bool at_end) const {
  const auto* p = reinterpret_cast<const unsigned char*>(pending_.data());
  const std::size_t n = pending_.size();
  const bool alt_prefix = mode_ == EscapeMode::alt_prefix;
  constexpr Step incomplete{};

  if (p[0] >= 0x80) {
    // A UTF-8 character, or an 8-bit meta key (Alt sets the top bit).
    const int length = utf8_length(p[0]);
    if (length > 0 && (n == 1 || is_continuation(p[1]))) {
      std::size_t have = 1;
      while (have < n && have < static_cast<std::size_t>(length) && is_continuation(p[have])) {
        ++have;
      }
      if (have < static_cast<std::size_t>(length)) {
        if (have == n && !at_end) {
          return incomplete;
        }
        if (have > 1) {
          return Step{have, unknown_key_code};
        }
        // A lone lead byte: taken as meta below.
      } else {
        char32_t cp = p[0] & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
          cp = (cp << 6) | (p[i] & 0x3F);
        }
        const std::optional<std::uint8_t> ch = cp437_from_unicode(cp);
        return Step{static_cast<std::size_t>(length), ch ? std::uint16_t{*ch} : unknown_key_code};
      }
    }
    const unsigned char base = p[0] & 0x7F;
    return Step{1, is_printable(base) ? alt_key(base) : unknown_key_code};
  }

  if (p[0] != 0x1B) {
    return Step{1, plain_key(p[0])};
  }

  // ESC
  if (n == 1) {
    return at_end ? Step{1, 0x011B} : incomplete;
  }
  const unsigned char second = p[1];
  if (second != '[' && second != 'O') {
    if (!alt_prefix) {
      return Step{1, 0x011B};
    }
    if (is_printable(second)) {
      return Step{2, alt_key(second)};
    }
    switch (second) {
      case 0x0D:
        return Step{2, 0x1C00};
      case 0x08:
      case 0x7F:
        return Step{2, 0x0E00};
      case 0x09:
        return Step{2, 0xA500};
      default:
        return Step{1, 0x011B};
    }
  }
  if (n == 2) {
    if (!at_end) {
      return incomplete;
    }
    // Typed rather than sent: Alt+[ or Alt+O.
    return Step{2, alt_prefix ? alt_key(second) : unknown_key_code};
  }

  if (second == '[' && p[2] == '[') {
    // Linux console F1-F5: ESC [ [ A to E.
    if (n == 3) {
      return at_end ? Step{3, unknown_key_code} : incomplete;
    }
    if (p[3] >= 'A' && p[3] <= 'E') {
      return Step{4, function_key(p[3] - 'A' + 1).plain};
    }
    if (p[3] >= 0x40 && p[3] <= 0x7E) {
      return Step{4, unknown_key_code};
    }
    return Step{3, unknown_key_code};
  }

  // ESC [ or ESC O, parameter bytes, intermediate bytes, a final byte.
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
    return Step{j, unknown_key_code, true, j > params_end};
  }
  if (j == n) {
    return at_end ? Step{n, unknown_key_code} : incomplete;
  }
  if (p[j] < 0x40 || p[j] > 0x7E) {
    // Broken off by a byte that cannot continue it: that byte starts afresh.
    return Step{j, unknown_key_code};
  }
  if (j != params_end) {
    return Step{j + 1, unknown_key_code};
  }
  const std::string_view params(pending_.data() + 2, params_end - 2);
  const std::uint16_t code = second == '[' ? csi_key(params, p[j]) : ss3_key(params, p[j]);
  return Step{j + 1, code};
}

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
      if (c >= 0x30 && c <= 0x3F && !discarding_intermediates_) {
        pending_.erase(0, 1);
        continue;
      }
      discarding_ = false;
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
    discarding_ = step.overlong;
    discarding_intermediates_ = step.in_intermediates;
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
  discarding_ = false;
  discarding_intermediates_ = false;
}

}  // namespace zam::platform
