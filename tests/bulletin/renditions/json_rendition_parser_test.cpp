// The JSON read by Python's json module and by jq, on every golden board and
// on names made of every byte: each must parse, and give back each stored
// text as Python's own CP437 codec reads the bytes, and each shown one so with
// its controls as '?'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bulletin/bulletin_text.h"
#include "bulletin/renditions/json_rendition.h"
#include "bulletin/renditions/utf8_rendition.h"
#include "child_process.h"
#include "golden_boards.h"
#include "outside_tools.h"

namespace zam::bulletin {
namespace {

// Reads the JSON at argv[1] and the facts it must hold at argv[2] (one line
// per text, in hex: the board, then each user's name, from and first-call
// text), and says what differs.
const char* const python_check = R"(
import json, re, sys
doc = json.load(open(sys.argv[1], encoding='utf-8'))
lines = open(sys.argv[2]).read().split('\n')[:-1]
texts = [bytes.fromhex(line).decode('cp437') for line in lines]
def shown(text):
    return ''.join('?' if ord(c) < 0x20 or ord(c) == 0x7f else c for c in text)
problems = []
if doc['version'] != 2: problems.append('version')
if doc['board'] != shown(texts[0]): problems.append('board: %r' % doc['board'])
def stored_of(shown_texts, stored, keys):
    # Given where a text is shown otherwise, and only there.
    if stored is None: return shown_texts
    if shown_texts == tuple(stored[k] for k in keys): problems.append('stored for nothing')
    return tuple(stored[k] for k in keys)
if stored_of((doc['board'],), doc.get('stored'), ('board',)) != (texts[0],):
    problems.append('stored board: %r' % doc.get('stored'))
for key in ('date', 'include_days', 'sort', 'users'):
    if key not in doc: problems.append('no ' + key)
if not re.fullmatch(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d', doc['generated_at']):
    problems.append('generated_at: %r' % doc['generated_at'])
for key in ('first_day', 'last_day'):
    if not re.fullmatch(r'\d{4}-\d\d-\d\d', doc['window'][key]): problems.append('window')
if doc['count'] != len(doc['users']): problems.append('count %r' % doc['count'])
if len(doc['users']) * 3 != len(texts) - 1: problems.append('%d users' % len(doc['users']))
for i, user in enumerate(doc['users']):
    name, where, first_call = texts[1 + 3 * i: 4 + 3 * i]
    if user['name'] != shown(name): problems.append('name %d: %r' % (i, user['name']))
    if user['from'] != shown(where): problems.append('from %d: %r' % (i, user['from']))
    if user['first_call'] is None and user['first_call_text'] != shown(first_call):
        problems.append('first_call_text %d' % i)
    shown_texts = (user['name'], user['from'], user.get('first_call_text') or first_call)
    stored = stored_of(shown_texts, user.get('stored'), ('name', 'from', 'first_call'))
    if stored != (name, where, first_call):
        problems.append('stored %d: %r' % (i, user.get('stored')))
    if not isinstance(user['calls'], int): problems.append('calls %d' % i)
    if not isinstance(user['record'], int): problems.append('record %d' % i)
print('\n'.join(problems) if problems else 'ok')
)";

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

// What jq -j writes of the names: each in UTF-8, the shown one with each
// control a '?', the stored one with its controls as they are.
std::string utf8_names(const ListFacts& facts, bool stored) {
  std::string names;
  for (const BulletinEntry& user : facts.users) {
    names += utf8_rendition(stored ? user.name : caller_text(user.name)) + "\n";
  }
  return names;
}

struct Verdicts {
  std::string python;
  std::string jq;
  std::string jq_names;
  std::string jq_stored_names;
};

// The JSON of facts as both readers take it.
Verdicts read_back(const ListFacts& facts) {
  const test::TempDir dir;
  const std::string json_path = dir.path() + "/list.json";
  const std::string facts_path = dir.path() + "/facts.hex";
  test::write_file(json_path, json_rendition(facts));
  std::string expected = hex(facts.bbs_name) + "\n";
  for (const BulletinEntry& user : facts.users) {
    expected += hex(user.name) + "\n" + hex(user.city) + "\n" + hex(user.first_call) + "\n";
  }
  test::write_file(facts_path, expected);

  Verdicts verdicts;
  verdicts.python = test::output_or_failure(
      test::run_tool({"python3", "-c", python_check, json_path, facts_path}));
  verdicts.jq = test::output_or_failure(
      test::run_tool({"jq", "-e", "has(\"users\") and .version == 2", json_path}));
  // jq's own UTF-8 of each name, a line each.
  verdicts.jq_names =
      test::output_or_failure(test::run_tool({"jq", "-j", ".users[] | .name, \"\\n\"", json_path}));
  verdicts.jq_stored_names = test::output_or_failure(
      test::run_tool({"jq", "-j", ".users[] | (.stored // .).name, \"\\n\"", json_path}));
  return verdicts;
}

TEST(JsonRenditionParsed, EveryGoldenBoard) {
  for (const test::GoldenBoard& board : test::golden_boards()) {
    SCOPED_TRACE(board.name);
    const ListFacts facts = test::golden_facts(board);
    ASSERT_FALSE(facts.users.empty());
    const Verdicts verdicts = read_back(facts);
    EXPECT_EQ(verdicts.python, "ok\n");
    EXPECT_EQ(verdicts.jq, "true\n");
    EXPECT_EQ(verdicts.jq_names, utf8_names(facts, false));
    EXPECT_EQ(verdicts.jq_stored_names, utf8_names(facts, true));
  }
}

TEST(JsonRenditionParsed, HostileNames) {
  ListFacts facts;
  facts.bbs_name = "\"Quoted\" \\Board\\ </script>";
  facts.run_date = platform::LocalDate{124, 2, 15};
  facts.layout = gt::UserFileLayout::layout1;
  // Every byte in a name of its own, between letters; then all of them in
  // one name, in one from and in one first-call text.
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) {
    every_byte += static_cast<char>(byte);
    facts.users.push_back({std::string("A") + static_cast<char>(byte) + "Z", "X", "03-10-24", 1});
  }
  facts.users.push_back({every_byte, every_byte, every_byte, -32768});
  facts.users.push_back({"\"", "\\", "\\\"", 0});
  const Verdicts verdicts = read_back(facts);
  EXPECT_EQ(verdicts.python, "ok\n");
  EXPECT_EQ(verdicts.jq, "true\n");
  EXPECT_EQ(verdicts.jq_names, utf8_names(facts, false));
  EXPECT_EQ(verdicts.jq_stored_names, utf8_names(facts, true));
}

}  // namespace
}  // namespace zam::bulletin
