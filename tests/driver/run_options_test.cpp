// The command line: options of a run, the usage and version requests, the
// refusals, and the argument left for the command words.
#include "driver/run_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zam::driver {
namespace {

using Verdict = RunOptions::Verdict;
using Paths = bulletin::RenditionPaths;

// Builds the label for a failing case. Each argument is quoted so that an empty one still shows:
// {"--png", ""} gives zam '--png' ''.
std::string shown(const std::vector<const char*>& args) {
  std::string text = "zam";
  for (const char* a : args) {
    text += std::string(" '") + a + "'";
  }
  return text;
}

// Puts a program name in front, so the arguments start at index 1 as they do in main. No null
// pointer follows the last argument, so the count is the parser's only bound. The vector is gone
// on return; first_word can still be read because it is expected to point at the argument's own
// text, a string literal in the case tables.
RunOptions parse(const std::vector<const char*>& args) {
  std::vector<const char*> argv = {"zam"};
  argv.insert(argv.end(), args.begin(), args.end());
  return parse_run_options(static_cast<int>(argv.size()), argv.data());
}

struct RunCase {
  std::vector<const char*> args;  // after the program's name
  // Null means that no word was left, which differs from "", a word that was given but is empty.
  const char* first_word;
  bool quiet;
  bool dry_run;
  Paths paths;  // utf8, utf8_ascii, html, json, png
};

TEST(ParseRunOptions, ARunWithItsOptions) {
  const RunCase cases[] = {
      // No option: the first argument is left for the command words, as before.
      {{}, nullptr, false, false, {}},
      {{"CONFIG"}, "CONFIG", false, false, {}},
      {{"X", "CONFIG"}, "X", false, false, {}},
      {{"-Config", "X"}, "-Config", false, false, {}},
      {{"-"}, "-", false, false, {}},
      {{""}, "", false, false, {}},
      // Options anywhere, the word among them; -- ends the options.
      {{"-q", "CONFIG"}, "CONFIG", true, false, {}},
      {{"CONFIG", "--quiet", "--dry-run"}, "CONFIG", true, true, {}},
      {{"--", "--dry-run", "X"}, "--dry-run", false, false, {}},
      {{"-q", "--", "-q"}, "-q", true, false, {}},
      // Every rendition, each form of its PATH.
      {{"--utf8", "a.ans", "--utf8-ascii=a.txt", "--html", "-", "--json", "C:\\BBS\\NEW.JSN",
        "--png=/srv/new.png"},
       nullptr,
       false,
       false,
       {"a.ans", "a.txt", "-", "C:\\BBS\\NEW.JSN", "/srv/new.png"}},
      {{"--html=-x", "b"}, "b", false, false, {"", "", "-x", "", ""}},
      {{"--json=a=b", "X"}, "X", false, false, {"", "", "", "a=b", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.args));
    const RunOptions got = parse(c.args);
    EXPECT_EQ(got.verdict, Verdict::run);
    EXPECT_EQ(got.refusal, "");
    EXPECT_EQ(got.first_word == nullptr ? "(none)" : std::string(got.first_word),
              c.first_word == nullptr ? "(none)" : std::string(c.first_word));
    EXPECT_EQ(got.request.quiet, c.quiet);
    EXPECT_EQ(got.request.dry_run, c.dry_run);
    const Paths& p = got.request.renditions;
    EXPECT_EQ(p.utf8, c.paths.utf8);
    EXPECT_EQ(p.utf8_ascii, c.paths.utf8_ascii);
    EXPECT_EQ(p.html, c.paths.html);
    EXPECT_EQ(p.json, c.paths.json);
    EXPECT_EQ(p.png, c.paths.png);
  }
}

struct VerdictCase {
  std::vector<const char*> args;
  Verdict verdict;
  // Stays empty for help and version; otherwise the whole message, compared word for word.
  std::string refusal;
};

TEST(ParseRunOptions, TheFirstRequestOrRefusalDecides) {
  const VerdictCase cases[] = {
      // The usage and the version, at once, whatever follows.
      {{"--help", "--bogus"}, Verdict::help, ""},
      {{"CONFIG", "-h"}, Verdict::help, ""},
      {{"-q", "/?"}, Verdict::help, ""},
      {{"--version", "--html"}, Verdict::version, ""},
      // Unknown options, and options without their PATH, are refused.
      {{"--versoin"}, Verdict::refused, "unknown option --versoin"},
      {{"--CONFIG"}, Verdict::refused, "unknown option --CONFIG"},
      {{"--bogus", "--help"}, Verdict::refused, "unknown option --bogus"},
      {{"--colour=1"}, Verdict::refused, "unknown option --colour"},
      {{"X", "--frob"}, Verdict::refused, "unknown option --frob"},
      {{"--html"}, Verdict::refused, "--html needs a PATH"},
      {{"--json="}, Verdict::refused, "--json needs a PATH"},
      {{"--png", ""}, Verdict::refused, "--png needs a PATH"},
      {{"--utf8", "--dry-run"}, Verdict::refused, "--utf8 needs a PATH"},
      {{"--utf8-ascii", "-q"}, Verdict::refused, "--utf8-ascii needs a PATH"},
      {{"--quiet=yes"}, Verdict::refused, "--quiet takes no value"},
      {{"--help=me"}, Verdict::refused, "--help takes no value"},
      // One dash as well: habits from other programs start no run.
      {{"-n"}, Verdict::refused, "unknown option -n"},
      {{"-v"}, Verdict::refused, "unknown option -v"},
      {{"-V"}, Verdict::refused, "unknown option -V"},
      {{"-?"}, Verdict::refused, "unknown option -?"},
      {{"-Q"}, Verdict::refused, "unknown option -Q"},
      {{"-versoin"}, Verdict::refused, "unknown option -versoin"},
      {{"-x", "-CONFIG"}, Verdict::refused, "unknown option -x"},
      {{"CONFIG", "-CONF"}, Verdict::refused, "unknown option -CONF"},
      {{"-qh"}, Verdict::refused, "unknown option -qh"},
      // Standard output takes one output only, whatever else the line says.
      {{"--json", "-", "--html", "-"},
       Verdict::refused,
       "--html - and --json - both ask for standard output; only one output may take it"},
      {{"--utf8=-", "X", "--png=-"},
       Verdict::refused,
       "--utf8 - and --png - both ask for standard output; only one output may take it"},
      {{"--json", "-", "--html", "-", "--help"}, Verdict::help, ""},
      {{"--json", "-", "--html", "./-"}, Verdict::run, ""},
      // A rendition asked for twice would lose one of its paths.
      {{"--html", "A", "--html", "B"},
       Verdict::refused,
       "--html given twice (A and B); give it once"},
      {{"--png=A", "--png=A"}, Verdict::refused, "--png given twice (A and A); give it once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.args));
    const RunOptions got = parse(c.args);
    EXPECT_EQ(got.verdict, c.verdict);
    EXPECT_EQ(got.refusal, c.refusal);
  }
}

TEST(RenditionPaths, AnyOfThem) {
  EXPECT_FALSE(Paths{}.any());
  // Pointers to members let one loop set each path alone, so a field that any() overlooks fails
  // here. A path added to the struct has to be added to this list by hand.
  std::string Paths::*const fields[] = {&Paths::utf8, &Paths::utf8_ascii, &Paths::html,
                                        &Paths::json, &Paths::png};
  for (auto field : fields) {
    Paths one;
    one.*field = "-";
    EXPECT_TRUE(one.any());
  }
}

}  // namespace
}  // namespace zam::driver
