#include "driver/command_words.h"

#include <cstddef>

namespace zam::driver {
namespace {

char upper_ascii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// strnicmp(arg, word, strlen(word)) == 0, stopping at the argument's end.
bool begins_with_word(const char* arg, const char* word) {
  for (std::size_t i = 0; word[i] != '\0'; ++i) {
    if (upper_ascii(arg[i]) != word[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool is_config_word(const char* arg) {
  if (arg == nullptr) {
    return false;
  }
  return begins_with_word(arg, "CONFIG") || begins_with_word(arg, "/CONFIG") ||
         begins_with_word(arg, "-CONFIG");
}

Job choose_job(bool stored_config_found, const char* first_arg, char gt_version) {
  if (!stored_config_found) {
    return Job::first_run;
  }
  if (is_config_word(first_arg)) {
    return Job::editor;
  }
  switch (gt_version) {
    case '1':
      return Job::bulletins_1;
    case '2':
      return Job::bulletins_2;
    default:
      return Job::nothing;
  }
}

}  // namespace zam::driver
