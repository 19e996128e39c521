// The zam program file marker: a byte string that the build puts into the zam
// executable, and the test that recognises a zam program file by it.
//
// The zam image holds the 24 bytes "Zamrite program file:v1\x7F" (no NUL)
// once: program_marker_image.cpp defines them as a constant array that
// start-up refers to, so that neither the linker nor `strip` removes them, in
// an ELF image as in a PE image.  The marker lies in the image's read-only
// data, before any settings trailer, and does not change between builds, so
// an older build is recognised by a newer zamcfg and the other way round.
//
// zamcfg writes settings only into a file that holds the marker, so that a
// mistyped path cannot append a trailer to some other program or text file.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zam::config {

inline constexpr std::size_t program_marker_size = 24;

// Every program that links this library carries the recogniser, zamcfg among
// them; it must not look like zam itself.  So the recogniser keeps the
// marker with each byte inverted, and only the zam image holds it plain.
using ProgramMarker = std::array<unsigned char, program_marker_size>;
consteval ProgramMarker invert_marker(const char (&text)[program_marker_size + 1]) {
  ProgramMarker bytes{};
  for (std::size_t i = 0; i < program_marker_size; ++i) {
    bytes[i] = static_cast<unsigned char>(~static_cast<unsigned char>(text[i]));
  }
  return bytes;
}
inline constexpr ProgramMarker program_marker_inverted =
    invert_marker("Zamrite program file:v1\x7F");

// True when image holds the marker.  A settings trailer at the end of image
// (Config! at E - 184) is not searched, so a text field that spells the
// marker does not make a file a zam program file.
bool holds_program_marker(std::string_view image);

struct ProgramFileCheck {
  bool opened = false;      // false: the file cannot be read (error says why)
  bool is_program = false;  // the file holds the marker
  std::string error;        // "path: reason" when it cannot be read
};
// Reads the file at host_path whole and tests it with holds_program_marker.
ProgramFileCheck check_program_file(const std::string& host_path);

// The marker in plain form, only in the zam executable.
extern const std::array<char, program_marker_size> program_marker;

// Refers to program_marker in a way no optimiser can see through, so that
// the array stays in the image whatever the build type or linker.  Only zam's
// start-up calls it.
void keep_program_marker();

}  // namespace zam::config
