// The terminal key parser fed arbitrary byte streams, whole and in arbitrary
// pieces, in both escape modes.  It must never give more key codes than bytes,
// must give the same keys however the bytes are split across reads, and must
// leave nothing pending once told that no more bytes come.  Where the stream
// holds no ESC and no byte above 0x7F, every byte is a key of its own: the key
// that byte gives alone, its character for a printable one, and a timeout
// anywhere changes nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/backend/key_parser.h"
#include "platform/backend/keys.h"

namespace {

using zam::platform::KeyParser;

// Bytes that each stand for one key whatever follows them.
FUZZ_NO_COVERAGE bool single_byte_keys_only(std::string_view stream) {
  for (const char c : stream) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1B || byte >= 0x80) {
      return false;
    }
  }
  return true;
}

FUZZ_NO_COVERAGE std::uint16_t key_of_byte(KeyParser::EscapeMode mode, char byte) {
  KeyParser alone(mode);
  std::vector<std::uint16_t> keys;
  alone.feed(std::string_view(&byte, 1), keys);
  alone.resolve_pending(keys);
  FUZZ_CHECK(keys.size() == 1, "a byte that is not ESC and below 0x80 is one key");
  return keys.front();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const auto mode = (data[0] & 1) ? KeyParser::EscapeMode::lone : KeyParser::EscapeMode::alt_prefix;
  std::uint32_t split_seed = data[1] | 1u;
  std::string_view stream(reinterpret_cast<const char*>(data) + 2, size - 2);

  KeyParser whole(mode);
  std::vector<std::uint16_t> whole_keys;
  whole.feed(stream, whole_keys);
  FUZZ_CHECK(whole_keys.size() <= stream.size(), "no more keys than bytes");
  whole.resolve_pending(whole_keys);
  FUZZ_CHECK(!whole.has_pending(), "nothing pending after the end of input");
  FUZZ_CHECK(whole_keys.size() <= stream.size(), "no more keys than bytes, at the end too");

  // The same bytes in pieces of 1 to 8 bytes, as reads may deliver them.
  KeyParser pieces(mode);
  std::vector<std::uint16_t> piece_keys;
  std::size_t fed = 0;
  while (fed < stream.size()) {
    split_seed = split_seed * 1103515245u + 12345u;
    std::size_t n = 1 + (split_seed >> 16) % 8;
    if (n > stream.size() - fed) {
      n = stream.size() - fed;
    }
    pieces.feed(stream.substr(fed, n), piece_keys);
    fed += n;
    FUZZ_CHECK(piece_keys.size() <= fed, "no more keys than bytes so far");
  }
  pieces.resolve_pending(piece_keys);
  FUZZ_CHECK(piece_keys == whole_keys, "the keys do not depend on how reads split the bytes");

  // A timeout after every piece: each one may resolve what is pending, but
  // the count stays bounded.
  KeyParser hurried(mode);
  std::vector<std::uint16_t> hurried_keys;
  for (std::size_t at = 0; at < stream.size(); at += 3) {
    hurried.feed(stream.substr(at, 3), hurried_keys);
    hurried.resolve_pending(hurried_keys);
    FUZZ_CHECK(!hurried.has_pending(), "nothing pending after a timeout");
    std::size_t fed_so_far = at + 3 < stream.size() ? at + 3 : stream.size();
    FUZZ_CHECK(hurried_keys.size() <= fed_so_far, "no more keys than bytes with timeouts");
  }

  if (single_byte_keys_only(stream)) {
    FUZZ_CHECK(whole_keys.size() == stream.size(), "one key for each byte");
    FUZZ_CHECK(hurried_keys == whole_keys, "timeouts change nothing without ESC");
    for (std::size_t i = 0; i < stream.size(); ++i) {
      const auto byte = static_cast<unsigned char>(stream[i]);
      FUZZ_CHECK(whole_keys[i] == key_of_byte(mode, stream[i]),
                 "each byte gives the key it gives alone");
      if (byte >= 0x20 && byte <= 0x7E) {
        FUZZ_CHECK(whole_keys[i] == zam::platform::key::typed(static_cast<char>(byte)),
                   "a printable byte types its own character");
      }
    }
  }
  return 0;
}
