// The command words of the first argument, and the job they lead to.
#include "driver/command_words.h"

#include <gtest/gtest.h>

namespace zam::driver {
namespace {

struct WordCase {
  const char* arg;
  bool config;
};

TEST(IsConfigWord, CaseInsensitivePrefixOfTheWord) {
  const WordCase cases[] = {
      // The three words, in any case.
      {"CONFIG", true},
      {"config", true},
      {"Config", true},
      {"/config", true},
      {"/CONFIG", true},
      {"-Config", true},
      {"-CONFIG", true},
      // Whatever follows the word is ignored.
      {"CONFIGURE", true},
      {"/CONFIG:X", true},
      {"-configs", true},
      {"config ", true},
      // Shorter, longer or other prefixes do not match.
      {"CONF", false},
      {"CONFI", false},
      {"/CONF", false},
      {"-CONFI", false},
      {"--CONFIG", false},
      {"//CONFIG", false},
      {" CONFIG", false},
      {"XCONFIG", false},
      {"\\CONFIG", false},
      {"", false},
      {nullptr, false},
      // Only a-z fold: a byte that a wider fold would turn into a letter
      // does not count as one.
      {"CONF\xC9G", false},
      {"CONFIg", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_config_word(c.arg), c.config) << (c.arg ? c.arg : "(no argument)");
  }
}

TEST(InfoRequest, OnlyTheWholeArgumentCounts) {
  struct Case {
    const char* arg;
    InfoRequest request;
  };
  const Case cases[] = {
      // The four spellings.
      {"--help", InfoRequest::help},
      {"-h", InfoRequest::help},
      {"/?", InfoRequest::help},
      {"--version", InfoRequest::version},
      // Anything else keeps its meaning: a bulletin run, or CONFIG the editor.
      {"--HELP", InfoRequest::none},
      {"-help", InfoRequest::none},
      {"help", InfoRequest::none},
      {"--help=x", InfoRequest::none},
      {"-h ", InfoRequest::none},
      {"/h", InfoRequest::none},
      {"-V", InfoRequest::none},
      {"CONFIG", InfoRequest::none},
      {"", InfoRequest::none},
      {nullptr, InfoRequest::none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(info_request(c.arg), c.request) << (c.arg ? c.arg : "(no argument)");
  }
}

struct JobCase {
  bool found;
  const char* arg;
  char gt_version;
  Job job;
};

TEST(ChooseJob, FirstRunThenWordThenVersion) {
  const JobCase cases[] = {
      // No stored configuration: the notice comes first, with or without CONFIG.
      {false, nullptr, '1', Job::first_run},
      {false, "CONFIG", '1', Job::first_run},
      {false, nullptr, '3', Job::first_run},
      // A command word opens the editor whatever the version.
      {true, "config", '1', Job::editor},
      {true, "-CONFIG", '3', Job::editor},
      // No word: dispatch on gt_version.
      {true, nullptr, '1', Job::bulletins_1},
      {true, "CONF", '1', Job::bulletins_1},
      {true, "X", '2', Job::bulletins_2},
      {true, nullptr, '3', Job::nothing},
      {true, nullptr, '\0', Job::nothing},
      {true, nullptr, 'z', Job::nothing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_job(c.found, c.arg, c.gt_version), c.job)
        << "found=" << c.found << " arg=" << (c.arg ? c.arg : "(none)") << " gt_version=0x"
        << std::hex << static_cast<int>(static_cast<unsigned char>(c.gt_version));
  }
}

}  // namespace
}  // namespace zam::driver
