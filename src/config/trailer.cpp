#include "config/trailer.h"

#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/console/ascii.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/process/process.h"

namespace zam::config {
namespace {

// The signature test on the 7 bytes where the signature belongs.
bool is_signature(std::string_view bytes) {
  return platform::starts_with_word(bytes, signature);
}

ConfigRecord parse_bytes(std::string_view bytes) {
  return parse(reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

}  // namespace

bool has_signature(std::string_view image) {
  return image.size() >= signature_distance &&
         is_signature(image.substr(image.size() - signature_distance));
}

std::optional<ConfigRecord> find_record(std::string_view image) {
  if (!has_signature(image)) {
    return std::nullopt;
  }
  return parse_bytes(image.substr(image.size() - record_size));
}

std::string build_saved_image(std::string_view image, const ConfigRecord& record) {
  const std::array<std::uint8_t, record_size> bytes = serialise(record);
  std::string saved(image);
  if (has_signature(image)) {
    saved.resize(image.size() - record_size);
  } else {
    saved.push_back('\n');
    saved.append(signature);
  }
  saved.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return saved;
}

StoredConfig read_stored_configuration(const std::string& host_path) {
  StoredConfig stored;
  platform::File file;
  if (!file.open(host_path, platform::OpenMode::read_only)) {
    stored.error = file.error();
    return stored;
  }
  stored.opened = true;
  long size = file.size();
  if (size < 0) {
    stored.error = platform::system_error_text(host_path, EIO);
    return stored;
  }
  if (static_cast<std::size_t>(size) < signature_distance) {
    return stored;
  }
  std::array<char, signature_distance> tail{};
  if (!file.seek(size - static_cast<long>(signature_distance))) {
    stored.error = file.error();
    return stored;
  }
  long got = file.read(tail.data(), tail.size());
  if (got < 0) {
    stored.error = file.error();
    return stored;
  }
  if (static_cast<std::size_t>(got) < tail.size()) {
    return stored;  // the file shrank under us: no whole trailer
  }
  std::string_view tail_view(tail.data(), tail.size());
  if (is_signature(tail_view)) {
    stored.found = true;
    stored.record = parse_bytes(tail_view.substr(signature.size()));
  }
  return stored;
}

SaveResult write_stored_configuration(const std::string& host_path, const ConfigRecord& record) {
  SaveResult result;
  // The writer first: it takes the times before our read touches them.
  platform::SafeWriter writer;
  if (!writer.open(host_path, true)) {
    result.reason = writer.error();
    return result;
  }
  std::string error;
  std::optional<std::string> image = platform::read_whole_file(host_path, &error);
  if (!image) {
    writer.abort();
    result.reason = error;
    return result;
  }
  std::string saved = build_saved_image(*image, record);
  if (!writer.write(saved) || !writer.commit()) {
    result.reason = writer.error();
    return result;
  }
  result.saved = true;
  return result;
}

bool load_configuration() {
  StoredConfig stored = read_stored_configuration(platform::program_path());
  if (!stored.opened) {
    platform::defer_error_message("zam: cannot read the configuration: " + stored.error);
    platform::console().put_text("Fatal Error Reading Configuration");
    platform::end_process(2);
  }
  if (stored.found) {
    live_config() = stored.record;
  }
  return stored.found;
}

SaveResult save_configuration() {
  return write_stored_configuration(platform::program_path(), live_config());
}

}  // namespace zam::config
