/*
 * Pure tests on the first argument, sharing no state: choose_job calls is_config_word for its
 * editor case, while info_request is independent of both.
 */
#include "driver/command_words.h"

#include <string_view>

#include "platform/console/ascii.h"

namespace zam::driver {
bool is_config_word(const char* arg) {
  if (arg == nullptr) {
    return false;
  }
  const std::string_view text(arg);
  return platform::starts_with_word(text, "CONFIG") ||
         platform::starts_with_word(text, "/CONFIG") || platform::starts_with_word(text, "-CONFIG");
}

InfoRequest info_request(const char* arg) {
  if (arg == nullptr) {
    return InfoRequest::none;
  }
  const std::string_view text(arg);
  if (text == "--help" || text == "-h" || text == "/?") {
    return InfoRequest::help;
  }
  if (text == "--version") {
    return InfoRequest::version;
  }
  return InfoRequest::none;
}

Job choose_job(bool stored_config_found, const char* first_arg, char gt_version) {
  // Comes before the word test, so without a stored record even CONFIG gives first_run and
  // gt_version is ignored.
  if (!stored_config_found) {
    return Job::first_run;
  }
  if (is_config_word(first_arg)) {
    return Job::editor;
  }
  // Compares characters: '1' picks bulletins_1, but a numeric 1 falls to nothing.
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
