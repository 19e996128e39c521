// Whole pages judged by others: HTML Tidy must find nothing to say, and
// html5lib, in its strict mode, must parse them without one parse error and
// find in them the grid's rows as the <pre>'s lines, the users as the
// table's cells and the board in the title, all as text.  The golden boards,
// and boards of hostile names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bulletin/bulletin_text.h"
#include "bulletin/renditions/ansi_interpreter.h"
#include "bulletin/renditions/html_rendition.h"
#include "bulletin/renditions/iso_date.h"
#include "bulletin/renditions/utf8_rendition.h"
#include "golden_boards.h"
#include "outside_tools.h"
#include "platform/console/cp437.h"

namespace zam::bulletin {
namespace {

// argv[1]: the page; argv[2]: what it must show, a UTF-8 text a line, in hex:
// the title, the counts of rows and users, the rows, then each user's four
// cells.
const char* const python_check = R"(
import sys, html5lib
page = open(sys.argv[1], 'rb').read()
lines = [bytes.fromhex(l).decode('utf-8') for l in open(sys.argv[2]).read().split('\n')[:-1]]
title, counts = lines[0], lines[1].split()
rows, users = int(counts[0]), int(counts[1])
want_rows, want_cells = lines[2:2 + rows], lines[2 + rows:]
try:
    doc = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(page)
except Exception as error:
    print('parse error:', error); sys.exit(0)
problems = []
for tag in ('script', 'link', 'img', 'iframe', 'object', 'embed', 'b', 'i'):
    if doc.findall('.//' + tag): problems.append('a <%s> element' % tag)
for element in doc.iter():
    for name in element.attrib:
        if name in ('src', 'href') or name.startswith('on'):
            problems.append('attribute ' + name)
if 'url(' in ''.join(doc.find('head/style').itertext()): problems.append('url( in the style')
if doc.find('head/title').text != title: problems.append('title %r' % doc.find('head/title').text)
pre = doc.find('.//pre')
if pre.get('aria-hidden') != 'true': problems.append('the art is not aria-hidden')
got_rows = ''.join(pre.itertext()).split('\n')
if got_rows != want_rows:
    problems.append('%d rows, not %d' % (len(got_rows), len(want_rows)))
    problems += ['row %d: %r' % (i, r) for i, (r, w) in enumerate(zip(got_rows, want_rows)) if r != w][:5]
got_cells = [''.join(td.itertext()) for td in doc.findall('.//table/tbody/tr/td')]
if got_cells != want_cells:
    problems.append('cells %r' % [c for c, w in zip(got_cells, want_cells) if c != w][:5])
if [th.text for th in doc.findall('.//table/thead/tr/th')] != ['Name', 'From', 'First call', 'Calls']:
    problems.append('heads')
print('\n'.join(problems) if problems else 'ok')
)";

std::string hex_line(const std::string& utf8) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const char ch : utf8) {
    const auto byte = static_cast<unsigned char>(ch);
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out + "\n";
}

// What a reader of the page must find, from the grid and the facts
// themselves.
std::string expected_text(const CellGrid& grid, const ListFacts& facts) {
  std::string out = hex_line("New Users Joining " + utf8_rendition(caller_text(facts.bbs_name)) +
                             " In The Past " + std::to_string(facts.include_days) + " Days");
  out += hex_line(std::to_string(grid.rows()) + " " + std::to_string(facts.users.size()));
  for (int row = 0; row < grid.rows(); ++row) {
    std::string text;
    for (int column = 0; column < CellGrid::columns; ++column) {
      text += platform::cp437_glyph(grid.at(row, column).glyph);
    }
    out += hex_line(text);
  }
  for (const BulletinEntry& user : facts.users) {
    out += hex_line(utf8_rendition(caller_text(user.name)));
    out += hex_line(utf8_rendition(caller_text(user.city)));
    out += hex_line(iso_first_call(user.first_call, facts.layout)
                        .value_or(utf8_rendition(caller_text(user.first_call))));
    out += hex_line(std::to_string(user.calls));
  }
  return out;
}

struct Verdicts {
  std::string tidy;
  std::string html5lib;
};

Verdicts judge(const CellGrid& grid, const ListFacts& facts) {
  const test::TempDir dir;
  const std::string page = dir.path() + "/list.html";
  const std::string expected = dir.path() + "/expected.hex";
  test::write_file(page, html_rendition(grid, facts));
  test::write_file(expected, expected_text(grid, facts));
  Verdicts verdicts;
  // Quiet, errors and warnings only: a clean page gives no output and exit 0.
  const test::ChildResult tidy = test::run_tool({"tidy", "-q", "-e", "-utf8", page});
  verdicts.tidy = "exit " + std::to_string(tidy.exit_code) + ": " + tidy.out + tidy.err;
  verdicts.html5lib =
      test::output_or_failure(test::run_tool({"python3", "-c", python_check, page, expected}));
  return verdicts;
}

TEST(HtmlRenditionValidated, EveryGoldenBoard) {
  for (const test::GoldenBoard& board : test::golden_boards()) {
    SCOPED_TRACE(board.name);
    const Verdicts verdicts =
        judge(interpret_ansi(test::golden_ansi(board)), test::golden_facts(board));
    EXPECT_EQ(verdicts.tidy, "exit 0: ");
    EXPECT_EQ(verdicts.html5lib, "ok\n");
  }
}

TEST(HtmlRenditionValidated, HostileNames) {
  ListFacts markup;
  markup.bbs_name = "<script>alert(1)</script>";
  markup.users = {
      {"<script>alert(1)</script>", "A&B \"x\"", "03-10-24", 1},
      {"A&B \"x\"", "<b>bold</b>", "<i>", 2},
      {"</pre></td></table>", "&amp; &lt;", "\"'", 3},
  };
  // Every byte but NUL, which ends a name in the user file.
  ListFacts bytes;
  bytes.bbs_name = "Every Byte";
  for (int byte = 1; byte < 256; ++byte) {
    bytes.users.push_back({std::string("A") + static_cast<char>(byte) + "Z",
                           std::string(1, static_cast<char>(byte)), "03-10-24", 1});
  }
  for (const ListFacts* facts : {&markup, &bytes}) {
    SCOPED_TRACE(facts->bbs_name);
    const Verdicts verdicts = judge(interpret_ansi(test::ansi_bulletin_of(*facts)), *facts);
    EXPECT_EQ(verdicts.tidy, "exit 0: ");
    EXPECT_EQ(verdicts.html5lib, "ok\n");
  }
}

}  // namespace
}  // namespace zam::bulletin
