// The marker in plain form.  Only the zam executable refers to this object
// file (through keep_program_marker, at start-up), so only its image holds the
// plain bytes: zamcfg and the tests link the library without it.
#include <cstddef>

#include "config/program_marker.h"

namespace zam::config {
namespace {

consteval std::array<char, program_marker_size> plain_marker() {
  std::array<char, program_marker_size> text{};
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char>(static_cast<unsigned char>(~program_marker_inverted[i]));
  }
  return text;
}

}  // namespace

// External linkage and a use from start-up keep it through the compiler and
// the linker; it sits in read-only data, which `strip` leaves alone.
[[gnu::used]] const std::array<char, program_marker_size> program_marker = plain_marker();

// A store through volatile is never optimised away, so the address it
// stores, and with it the array, must exist in the image.
const char* volatile program_marker_address = nullptr;

void keep_program_marker() {
  program_marker_address = program_marker.data();
}

}  // namespace zam::config
