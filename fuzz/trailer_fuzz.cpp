// The settings trailer, fed whole program-file images: finding the record,
// building the saved image, and the same through real files (read, save,
// load_configuration).  A found record must survive a round trip byte for
// byte, a save must change nothing but the trailer, and the colour lookups
// must stay inside their tables whatever a slot holds.  An input whose first
// byte has its top bit set stands behind a generated image of 4 KiB or more,
// as a real program file is far longer than libFuzzer's inputs; with its next
// bit set too, the head holds the zam program marker, so that the save is
// made.  Saves go to an in-memory file layer, not the disk, so that an input
// costs no sync.
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "config/config_record.h"
#include "config/program_marker.h"
#include "config/trailer.h"
#include "fuzz_check.h"
#include "memory_console.h"
#include "memory_file_layer.h"
#include "platform/files/program_file.h"
#include "scratch_dir.h"

namespace {

using namespace zam;

std::string bytes_of(const config::ConfigRecord& record) {
  auto packed = config::serialise(record);
  return std::string(reinterpret_cast<const char*>(packed.data()), packed.size());
}

// The image an input stands for: itself, or behind a generated head.
FUZZ_NO_COVERAGE std::string image_for(const std::uint8_t* data, std::size_t size) {
  std::string image;
  if (size > 0 && (data[0] & 0x80) != 0) {
    const std::size_t head = 4096 + static_cast<std::size_t>(data[0] & 0x7F) * 512;
    image.reserve(head + size);
    image +=
        "\x7F"
        "ELF";
    std::uint32_t state = data[0];
    while (image.size() < head) {
      state = state * 1103515245u + 12345u;
      image += static_cast<char>(state >> 24);
    }
    if ((data[0] & 0x40) != 0) {
      for (std::size_t i = 0; i < config::program_marker_size; ++i) {
        image[head / 2 + i] = static_cast<char>(~config::program_marker_inverted[i]);
      }
    }
  }
  image.append(reinterpret_cast<const char*>(data), size);
  return image;
}

// A text field as read: the field's bytes up to its first NUL, or all of them.
template <std::size_t N>
FUZZ_NO_COVERAGE bool reads_as_field(const std::string& text, const std::array<char, N>& field) {
  if (text.size() > N || text.find('\0') != std::string::npos) {
    return false;
  }
  if (text.size() < N && field[text.size()] != '\0') {
    return false;
  }
  return std::equal(text.begin(), text.end(), field.begin());
}

FUZZ_NO_COVERAGE bool begins_with_none(const std::string& text) {
  static constexpr char none[] = "NONE";
  if (text.size() < 4) {
    return false;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    const char upper =
        (text[i] >= 'a' && text[i] <= 'z') ? static_cast<char>(text[i] - 32) : text[i];
    if (upper != none[i]) {
      return false;
    }
  }
  return true;
}

bool in_table(const char* entry) {
  for (const char* e : config::ansi_foreground) {
    if (e == entry) {
      return true;
    }
  }
  for (const char* e : config::ansi_background) {
    if (e == entry) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1 << 20)) {
    return 0;
  }
  const std::string generated = image_for(data, size);
  std::string_view image(generated);
  data = reinterpret_cast<const std::uint8_t*>(generated.data());
  size = generated.size();

  std::optional<config::ConfigRecord> found = config::find_record(image);
  FUZZ_CHECK(found.has_value() == config::has_signature(image), "found exactly when signed");
  FUZZ_CHECK(!found || size >= config::signature_distance, "a record needs room for itself");
  if (found) {
    FUZZ_CHECK(bytes_of(*found) == image.substr(size - config::record_size),
               "a found record round-trips byte for byte");
    for (std::int16_t slot : found->colours) {
      FUZZ_CHECK(in_table(config::foreground_for(slot)) && in_table(config::background_for(slot)),
                 "colour lookups stay inside the tables");
    }
    const std::string name = config::field_text(found->bbs_name);
    FUZZ_CHECK(reads_as_field(name, found->bbs_name), "a text field reads up to its NUL");
    const std::string ascii_path = config::field_text(found->ascii_path);
    FUZZ_CHECK(reads_as_field(ascii_path, found->ascii_path), "a path field reads up to its NUL");
    FUZZ_CHECK(config::is_none(ascii_path) == begins_with_none(ascii_path),
               "NONE in any case, and only that, is none");
  }

  // Save a record taken from the image's first bytes (or the defaults).
  config::ConfigRecord record = config::default_config();
  if (size >= config::record_size) {
    record = config::parse(data);
  }
  const std::string stored = bytes_of(record);
  std::string saved = config::build_saved_image(image, record);
  if (found) {
    FUZZ_CHECK(saved.size() == size, "saving over a trailer keeps the length");
    FUZZ_CHECK(std::string_view(saved).substr(0, size - config::record_size) ==
                   image.substr(0, size - config::record_size),
               "saving over a trailer changes only the record");
  } else {
    FUZZ_CHECK(saved.size() == size + config::trailer_size, "a first save appends 185 bytes");
    FUZZ_CHECK(std::string_view(saved).substr(0, size) == image, "a first save keeps the image");
    FUZZ_CHECK(saved.substr(size, 8) == "\nConfig!", "a first save appends the signature");
  }
  std::optional<config::ConfigRecord> again = config::find_record(saved);
  FUZZ_CHECK(again && bytes_of(*again) == stored, "the saved record is found again");

  // The same through a file, for images of a sensible size.
  if (size <= 65536) {
    const std::string path = fuzz::scratch_dir() + "/PROGRAM";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(image.data(), static_cast<std::streamsize>(image.size()));
    }
    config::StoredConfig read = config::read_stored_configuration(path);
    FUZZ_CHECK(read.opened && read.found == found.has_value(), "the file reads as the image");
    FUZZ_CHECK(!found || bytes_of(read.record) == bytes_of(*found), "the file's record");

    test::use_memory_backend();
    platform::set_program_path(path);
    config::live_config() = config::default_config();
    bool loaded = false;
    try {
      loaded = config::load_configuration();
    } catch (const test::ProcessEnded&) {
      FUZZ_CHECK(false, "a readable program file never ends the program");
    }
    FUZZ_CHECK(loaded == found.has_value(), "load_configuration finds what the image holds");
    FUZZ_CHECK(bytes_of(config::live_config()) ==
                   (found ? bytes_of(*found) : bytes_of(config::default_config())),
               "load_configuration replaces the whole record, or nothing");

    // Only a zam program file takes settings; any other is left as it was.
    test::MemoryFileLayer layer;
    layer.put(path, std::string(image));
    const config::SaveResult result = config::write_stored_configuration(path, record);
    const std::optional<std::string> after = layer.read(path);
    if (config::holds_program_marker(image)) {
      FUZZ_CHECK(result.saved, "a writable program file in a writable directory is saved");
      FUZZ_CHECK(after == saved, "the saved file is the saved image");
    } else {
      FUZZ_CHECK(!result.saved && result.not_program, "a file without the marker is refused");
      FUZZ_CHECK(after == std::string(image), "a refused file is left as it was");
    }

    // zamcfg set's way: the stored record read under the lock, changed, and
    // stored; what it was given is what the file held.
    test::MemoryFileLayer again;
    again.put(path, std::string(image));
    bool seen_found = false;
    std::string seen;
    const config::SaveResult updated =
        config::update_stored_configuration(path, [&](config::ConfigRecord& r, bool was_found) {
          seen_found = was_found;
          seen = bytes_of(r);
          r = record;
        });
    FUZZ_CHECK(seen_found == found.has_value() &&
                   seen == (found ? bytes_of(*found) : bytes_of(config::default_config())),
               "an update starts from the stored record, or the defaults");
    FUZZ_CHECK(updated.saved == result.saved && again.read(path) == after,
               "an update stores what a save of the same record stores");
  }
  return 0;
}
