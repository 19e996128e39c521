#include "platform/files/private/hidden_name_posix.h"

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <string_view>

namespace zam::platform {
namespace {

// Room for the name's ".", the mark and six random characters within a
// 255-byte name.
constexpr std::size_t max_temp_base_chars = 200;
// Other programs' temporary files take the same form (rsync's ".NAME.XXXXXX"),
// and the clean-up must never take one of theirs for ours.
constexpr std::string_view mark = ".zam-";
constexpr std::size_t random_chars = 6;
constexpr std::string_view letters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

std::string hidden_name(const std::string& base) {
  static std::atomic<unsigned long long> counter{0};
  unsigned char bytes[random_chars] = {};
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                             (static_cast<unsigned long long>(getpid()) << 32) ^
                             (++counter * 0x9E3779B97F4A7C15ULL);
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(mix);
      mix = (mix >> 8) | (mix << 56);
    }
  }
  std::string name = "." + base.substr(0, max_temp_base_chars) + std::string(mark);
  for (unsigned char b : bytes) {
    name.push_back(letters[b % letters.size()]);
  }
  return name;
}

bool is_hidden_name_of(std::string_view name, const std::string& base) {
  const std::string stem = "." + base.substr(0, max_temp_base_chars) + std::string(mark);
  if (name.size() != stem.size() + random_chars || name.substr(0, stem.size()) != stem) {
    return false;
  }
  for (const char c : name.substr(stem.size())) {
    if (letters.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace zam::platform
