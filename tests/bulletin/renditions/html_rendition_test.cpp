// The web page, at the bytes that matter; tests/bulletin/renditions/
// html_rendition_validator_test.cpp has whole pages validated and parsed.
#include "bulletin/renditions/html_rendition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "bulletin/renditions/ansi_interpreter.h"
#include "golden_boards.h"

namespace zam::bulletin {
namespace {

// Gives the text after the first start, up to the next end. A missing start returns a message,
// which then shows in the failed comparison. With a missing end, the count computed from npos is
// larger than what is left, so substr returns the rest of the text.
std::string between(const std::string& text, const std::string& start, const std::string& end) {
  const std::size_t from = text.find(start);
  if (from == std::string::npos) {
    return "(no " + start + ")";
  }
  const std::size_t to = text.find(end, from + start.size());
  return text.substr(from + start.size(), to - from - start.size());
}

std::string lower(std::string text) {
  // The parameter is unsigned char because tolower is undefined for negative values, and the UTF-8
  // bytes of a page are negative where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return text;
}

// Days and layout keep the defaults of ListFacts, which is why the titles expected below say 30
// days.
ListFacts facts_of(std::vector<BulletinEntry> users, const std::string& bbs_name = "Test BBS") {
  ListFacts facts;
  facts.bbs_name = bbs_name;
  facts.run_date = platform::LocalDate{124, 2, 15};
  facts.users = std::move(users);
  return facts;
}

TEST(HtmlRendition, TheArtIsOneLinePerRowInSpansOfOneColour) {
  // Cells never painted must come out as blanks in the default colours, f7 on b0, so each row is
  // 80 glyphs wide: 2 + 78 in the first, 1 + 78 + 1 in the second. The last cell, 0xFF, has those
  // same default colours, so its no-break space joins the span of the blanks before it. Blink adds
  // the class k to its span.
  CellGrid grid;
  grid.paint(0, 0, Cell{'A', 15, 1, false});
  grid.paint(0, 1, Cell{'<', 15, 1, false});
  grid.paint(1, 0, Cell{0xDB, 4, 6, true});
  grid.paint(1, 79, Cell{0xFF, 7, 0, false});
  const std::string html = html_rendition(grid, facts_of({}));
  EXPECT_EQ(between(html, "<pre aria-hidden=\"true\">", "</pre>"),
            "<span class=\"f15 b1\">A&lt;</span><span class=\"f7 b0\">" + std::string(78, ' ') +
                "</span>\n<span class=\"f4 b6 k\">█</span><span class=\"f7 b0\">" +
                std::string(78, ' ') + "\u00A0</span>");
}

// The longest rows a grid can hold, each cell in colours of its own and each
// glyph the longest escape, come out whole after rows of one span each.
TEST(HtmlRendition, TheLongestRowsAreWrittenWhole) {
  struct Case {
    std::uint8_t glyph;
    std::string_view text;
  };
  for (const Case& c : {Case{'"', "&quot;"}, Case{'&', "&amp;"}, Case{0xDB, "█"}}) {
    CellGrid grid;
    grid.paint(0, 0, Cell{'x', 7, 0, false});
    std::string expected = "<span class=\"f7 b0\">x" + std::string(79, ' ') + "</span>\n";
    for (int column = 0; column < CellGrid::columns; ++column) {
      // Neighbours never share colours: 16 foregrounds against 8 backgrounds.
      const auto fg = static_cast<std::uint8_t>(10 + column % 6);
      const auto bg = static_cast<std::uint8_t>(column % 7);
      grid.paint(1, column, Cell{c.glyph, fg, bg, true});
      expected += "<span class=\"f" + std::to_string(fg) + " b" + std::to_string(bg) + " k\">" +
                  std::string(c.text) + "</span>";
    }
    std::string art;
    append_html_art(art, grid, 0, grid.rows());
    EXPECT_EQ(art, expected) << c.text;
  }
}

// The run writes the page in pieces, a block of rows at a time: joined, they
// must give the page made whole, wherever the blocks split the rows.
TEST(HtmlRendition, ThePageInPiecesIsThePageMadeWhole) {
  CellGrid grid;
  for (int row = 0; row < 600; ++row) {
    for (int column = 0; column < CellGrid::columns; column += 1 + (row + column) % 7) {
      const int mix = row * 31 + column * 7;
      grid.paint(row, column,
                 Cell{static_cast<std::uint8_t>(mix), static_cast<std::uint8_t>(mix % 16),
                      static_cast<std::uint8_t>((mix / 16) % 8), mix % 5 == 0});
    }
  }
  const ListFacts facts = facts_of({{"A&B \"x\"", "<Here>", "03-15-24", 7}});
  const std::string whole = html_rendition(grid, facts);
  for (const int block : {1, 7, 255, 256, 599, 600, 1000}) {
    std::string pieces = html_page_start(facts);
    for (int row = 0; row < grid.rows(); row += block) {
      std::string piece;
      append_html_art(piece, grid, row, row + block);
      pieces += piece;
    }
    pieces += html_page_end(facts);
    EXPECT_EQ(pieces, whole) << block;
  }
  // Rows outside the grid add nothing.
  std::string outside;
  append_html_art(outside, grid, 600, 700);
  append_html_art(outside, grid, -5, 0);
  EXPECT_EQ(outside, "");
}

TEST(HtmlRendition, ThePaletteTheBlinkAndNothingFetched) {
  const std::string html = html_rendition(CellGrid{}, facts_of({}));
  EXPECT_EQ(html.substr(0, 16), "<!DOCTYPE html>\n");
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  const char* const rules[] = {
      ".f0{color:#000000}",
      ".f4{color:#AA0000}",
      ".f6{color:#AA5500}",
      ".f10{color:#55FF55}",
      ".f15{color:#FFFFFF}",
      ".b0{background-color:#000000}",
      ".b3{background-color:#00AAAA}",
      ".b7{background-color:#AAAAAA}",
      // A row is as tall as the font's line, so that the next one does not cover its descenders.
      "line-height:normal;",
      // Names keep their blanks in the table too ("ANN  LEE").
      "th,td{border:1px solid #555555;padding:2px 8px;text-align:left;white-space:pre}",
      // The glyph blinks, not its background, and not for a reader who asks for less motion.
      ".k{animation:blink 1s step-end infinite}",
      "@keyframes blink{50%{color:transparent}}",
      "@media (prefers-reduced-motion:reduce){.k{animation:none}}",
  };
  for (const char* rule : rules) {
    EXPECT_NE(html.find(rule), std::string::npos) << rule;
  }
  EXPECT_EQ(html.find(".b8"), std::string::npos);
  const std::string page = lower(html);
  for (const char* fetch : {"<script", "<link", "<img", "src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
  }
}

// Before the art: the heading, when the page was made, how many it lists and
// since which day, and the link to the JSON; for nobody, a sentence instead
// of an empty table.
TEST(HtmlRendition, TheFactsOfTheListComeFirst) {
  struct Case {
    std::size_t users;
    std::string json_name;
    std::string facts;  // the paragraph after the heading
  };
  const std::string made =
      "<p>Made <time datetime=\"2024-03-15T21:05:09-08:00\">2024-03-15 21:05:09-08:00</time>. ";
  const std::string since = "<time datetime=\"2024-02-15\">2024-02-15</time>";
  const Case cases[] = {
      {0, "", made + "Nobody joined in the last 30 days (since " + since + ").</p>"},
      {1, "", made + "1 user is listed, who joined since " + since + ".</p>"},
      {2, "new list&<1>\".json",
       made + "2 users are listed, who joined since " + since +
           ". <a href=\"new%20list%26%3C1%3E%22.json\" type=\"application/json\">The same list as "
           "JSON</a>.</p>"},
  };
  for (const Case& c : cases) {
    ListFacts facts =
        facts_of(std::vector<BulletinEntry>(c.users, {"ANN LEE", "Here", "03-10-24", 3}));
    facts.made_at = platform::LocalTime{facts.run_date, 21, 5, 9, -480};
    facts.window_first = platform::LocalDate{124, 1, 15};
    facts.window_last = facts.run_date;
    facts.json_name = c.json_name;
    const std::string html = html_rendition(CellGrid{}, facts);
    EXPECT_EQ(between(html, "<main>\n", "\n<div class=\"art\">"),
              "<h1>New Users Joining Test BBS In The Past 30 Days</h1>\n" + c.facts)
        << c.users;
    EXPECT_EQ(html.find("<table>") != std::string::npos, c.users > 0) << c.users;
  }
}

TEST(HtmlRendition, TheTableHoldsTheSameUsers) {
  const ListFacts facts = facts_of({
      {"JOHN VAN DYKE", "Springfield, IL", "03-10-24", 12},
      {"BAD", "Nowhere", "13-01-24", -1},
  });
  const std::string html = html_rendition(interpret_ansi(test::ansi_bulletin_of(facts)), facts);
  EXPECT_EQ(between(html, "<tbody>\n", "</tbody>"),
            "<tr><td>JOHN VAN DYKE</td><td>Springfield, IL</td><td><time "
            "datetime=\"2024-03-10\">2024-03-10</time></td><td class=\"n\">12</td></tr>\n"
            "<tr><td>BAD</td><td>Nowhere</td><td>13-01-24</td><td class=\"n\">-1</td></tr>\n");
  EXPECT_NE(html.find("<thead><tr><th scope=\"col\">Name</th><th scope=\"col\">From</th><th "
                      "scope=\"col\">First call</th><th scope=\"col\">Calls</th></tr></thead>"),
            std::string::npos);
  EXPECT_EQ(between(html, "<title>", "</title>"), "New Users Joining Test BBS In The Past 30 Days");
}

// A caller's markup is text, on the art, in the table and in the title.
TEST(HtmlRendition, MarkupFromTheUserFileOrTheSettingsIsShownAsText) {
  const ListFacts facts = facts_of(
      {
          {"<script>alert(1)</script>", "A&B \"x\"", "03-10-24", 1},
          {"A&B \"x\"", "<b>", "<i>", 2},
      },
      "<script>alert(1)</script>");
  const std::string html = html_rendition(interpret_ansi(test::ansi_bulletin_of(facts)), facts);
  EXPECT_EQ(lower(html).find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_EQ(html.find("<i>"), std::string::npos);
  EXPECT_EQ(between(html, "<title>", "</title>"),
            "New Users Joining &lt;script&gt;alert(1)&lt;/script&gt; In The Past 30 Days");
  EXPECT_EQ(between(html, "<tbody>\n", "</tbody>"),
            "<tr><td>&lt;script&gt;alert(1)&lt;/script&gt;</td><td>A&amp;B &quot;x&quot;</td><td>"
            "<time datetime=\"2024-03-10\">2024-03-10</time></td><td class=\"n\">1</td></tr>\n"
            "<tr><td>A&amp;B &quot;x&quot;</td><td>&lt;b&gt;</td><td>&lt;i&gt;</td>"
            "<td class=\"n\">2</td></tr>\n");
  // On the art, each name in the one span of the user colour.
  const std::string art = between(html, "<pre", "</pre>");
  EXPECT_NE(art.find("\"> &lt;script&gt;alert(1)&lt;/script&gt;  </span>"), std::string::npos);
  EXPECT_NE(art.find("\"> A&amp;B &quot;x&quot;" + std::string(20, ' ') + "</span>"),
            std::string::npos);
}

// Controls, which HTML does not allow, show as the bulletins show them.
TEST(HtmlRendition, ControlsInTextsShowAsTheBulletinsShowThem) {
  const ListFacts facts =
      facts_of({{"EVIL\x1B[5mGUY", std::string("Bell\x07Town\x7F", 10), "\x01", 7}},
               "A\x1B"
               "B");
  const std::string html = html_rendition(CellGrid{}, facts);
  EXPECT_NE(html.find("<tr><td>EVIL?[5mGUY</td><td>Bell?Town?</td><td>?</td>"), std::string::npos);
  EXPECT_NE(html.find("<title>New Users Joining A?B In"), std::string::npos);
  for (const char ch : html) {
    const auto byte = static_cast<unsigned char>(ch);
    EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "control byte " << int(byte);
  }
}

}  // namespace
}  // namespace zam::bulletin
