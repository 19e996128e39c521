#include "bulletin/renditions/html_rendition.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "bulletin/bulletin_text.h"
#include "bulletin/renditions/iso_date.h"
#include "bulletin/renditions/pc_palette.h"
#include "bulletin/renditions/private/glyph_texts.h"

namespace zam::bulletin {

namespace {

// UTF-8 text as HTML text and attribute values: nothing in it can open a
// tag, an entity or end a quoted attribute.
void append_escaped(std::string& out, std::string_view utf8) {
  for (const char ch : utf8) {
    switch (ch) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += ch;
        break;
    }
  }
}

// A file name as a relative link: every byte but the unreserved ones
// percent-encoded, so that no name reads as a scheme, a query or markup.
void append_link(std::string& out, std::string_view file_name) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (const char ch : file_name) {
    const auto byte = static_cast<unsigned char>(ch);
    if (std::isalnum(byte) != 0 && byte < 0x80) {
      out += ch;
    } else if (ch == '-' || ch == '.' || ch == '_' || ch == '~') {
      out += ch;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
  }
}

GlyphTexts escaped_texts(bool as_caller_text) {
  GlyphTexts table;
  for (int byte = 0; byte < 256; ++byte) {
    std::string text(1, static_cast<char>(byte));
    if (as_caller_text) {
      text = caller_text(text);
    }
    std::string html;
    append_escaped(html, utf8_glyph_texts()[static_cast<std::uint8_t>(text[0])].view());
    GlyphText& entry = table[static_cast<std::size_t>(byte)];
    html.copy(entry.bytes, sizeof entry.bytes);
    entry.size = static_cast<std::uint8_t>(html.size());
  }
  return table;
}

// A cell's glyph on the art: the console's glyph, escaped.
const GlyphTexts& art_glyphs() {
  static const GlyphTexts table = escaped_texts(false);
  return table;
}

// A byte of a text from the user file or the settings, as the bulletins
// print it (no control byte survives, and HTML allows none), escaped.
const GlyphTexts& text_glyphs() {
  static const GlyphTexts table = escaped_texts(true);
  return table;
}

void append_caller_text(std::string& out, std::string_view cp437_text) {
  const GlyphTexts& glyphs = text_glyphs();
  for (const char ch : cp437_text) {
    append_glyph_text(out, glyphs[static_cast<std::uint8_t>(ch)]);
  }
}

// The page is dark like the bulletin unless the reader asks for light; the
// art keeps the bulletin's own colours either way.  The art's 80 columns
// shrink to the width of the screen (down to a size still drawn), and what
// is still too wide scrolls in a box of its own, as does the table, whose
// names stay in view; the page itself never scrolls sideways.  Rows are as
// tall as the font's own line, so that a descender is not painted over by
// the next row's background and the box lines and the shadow meet.
void append_styles(std::string& out) {
  out +=
      ":root{color-scheme:dark light}\n"
      "body{margin:0;padding:16px;background:#000000;color:#AAAAAA;"
      "font-family:\"DejaVu Sans Mono\",monospace;-webkit-text-size-adjust:100%;"
      "text-size-adjust:100%}\n"
      "h1{margin:0 0 8px 0;font-size:20px;color:#FFFFFF;overflow-wrap:break-word}\n"
      "p{margin:0 0 16px 0;overflow-wrap:break-word}\n"
      "a{color:#55FFFF}\n"
      "time{white-space:nowrap}\n"
      ".art{margin:0 0 16px 0;overflow-x:auto;container-type:inline-size}\n"
      "pre{margin:0;font-family:\"DejaVu Sans Mono\",monospace;"
      "font-size:clamp(6px,calc((100vw - 32px) / 48.4),16px);"
      "font-size:clamp(6px,calc(100cqi / 48.4),16px);line-height:normal;white-space:pre}\n";
  for (int colour = 0; colour < 16; ++colour) {
    out += ".f" + std::to_string(colour) + "{color:" + pc_colour_hex(colour) + "}\n";
  }
  for (int colour = 0; colour < 8; ++colour) {
    out += ".b" + std::to_string(colour) + "{background-color:" + pc_colour_hex(colour) + "}\n";
  }
  // The glyph blinks, its background stays: as on the PC, about twice a second.
  out +=
      ".k{animation:blink 1s step-end infinite}\n"
      "@keyframes blink{50%{color:transparent}}\n"
      "@media (prefers-reduced-motion:reduce){.k{animation:none}}\n"
      ".list{margin:0 0 16px 0;overflow-x:auto}\n"
      "table{border-collapse:collapse}\n"
      "caption{text-align:left;padding:0 0 8px 0;color:#FFFFFF}\n"
      "th,td{border:1px solid #555555;padding:2px 8px;text-align:left;white-space:pre}\n"
      "th:first-child,td:first-child{position:sticky;left:0;background:#000000}\n"
      "td.n{text-align:right}\n"
      "@media (prefers-color-scheme:light){body{background:#FFFFFF;color:#222222}"
      "h1,caption{color:#000000}a{color:#0000AA}th,td{border-color:#888888}"
      "th:first-child,td:first-child{background:#FFFFFF}}\n"
      // On paper the list is black on white and the art, which is colour and
      // may run to many pages, is left out.
      "@media print{body{padding:0;background:#FFFFFF;color:#000000}.art{display:none}"
      "h1,caption,a{color:#000000}.list{overflow:visible}th,td{border-color:#000000}"
      "th:first-child,td:first-child{position:static;background:#FFFFFF}}\n";
}

int colour_key(const Cell& cell) {
  return (cell.fg & 15) | (cell.bg & 7) << 4 | (cell.blink ? 128 : 0);
}

// The opening tag of a span, kept in place so that it is copied whole and
// its length added after, like a glyph's text.
struct SpanStart {
  char bytes[31] = {};
  std::uint8_t size = 0;
};

// The opening tag of a span in a cell's colours, for each colour_key.
const std::array<SpanStart, 256>& span_starts() {
  static const std::array<SpanStart, 256> starts = [] {
    std::array<SpanStart, 256> table;
    for (int key = 0; key < 256; ++key) {
      const std::string tag = "<span class=\"f" + std::to_string(key & 15) + " b" +
                              std::to_string((key >> 4) & 7) + ((key & 128) != 0 ? " k\">" : "\">");
      SpanStart& entry = table[static_cast<std::size_t>(key)];
      tag.copy(entry.bytes, sizeof entry.bytes);
      entry.size = static_cast<std::uint8_t>(tag.size());
    }
    return table;
  }();
  return starts;
}

constexpr std::string_view span_end = "</span>";
// Room past a row's last byte for the whole-entry copies, which may write
// beyond the text they put.
constexpr std::size_t copy_slack = sizeof(SpanStart);

std::string page_heading(const ListFacts& facts) {
  std::string heading = "New Users Joining ";
  append_caller_text(heading, facts.bbs_name);
  heading += " In The Past " + std::to_string(facts.include_days) + " Days";
  return heading;
}

}  // namespace

// Each run of cells in the same colours one span, every column written so
// that each cell's background shows.  The art is most of the page: each row
// is made in one pass into room on the stack that holds the longest row, its
// texts copied whole into place, and appended once.
void append_html_art(std::string& out, const CellGrid& grid, int first_row, int end_row) {
  const GlyphTexts& glyphs = art_glyphs();
  const std::array<SpanStart, 256>& starts = span_starts();
  // A span for every cell, each with the longest glyph, and the whole-entry
  // copies' slack past the last.
  constexpr std::size_t longest_row =
      1 + CellGrid::columns * (sizeof(SpanStart) + span_end.size() + sizeof(GlyphText)) +
      copy_slack;
  char row_bytes[longest_row];
  end_row = std::min(end_row, grid.rows());
  for (int row = std::max(first_row, 0); row < end_row; ++row) {
    const Cell* cells = grid.row_cells(row);
    char* at = row_bytes;
    if (row > 0) {
      *at++ = '\n';
    }
    int key = -1;
    for (int column = 0; column < CellGrid::columns; ++column) {
      const int cell_key = colour_key(cells[column]);
      if (cell_key != key) {
        if (key >= 0) {
          std::memcpy(at, span_end.data(), span_end.size());
          at += span_end.size();
        }
        const SpanStart& start = starts[static_cast<std::size_t>(cell_key)];
        std::memcpy(at, start.bytes, sizeof start.bytes);
        at += start.size;
        key = cell_key;
      }
      const GlyphText& glyph = glyphs[cells[column].glyph];
      std::memcpy(at, glyph.bytes, sizeof glyph.bytes);
      at += glyph.size;
    }
    std::memcpy(at, span_end.data(), span_end.size());
    at += span_end.size();
    out.append(row_bytes, static_cast<std::size_t>(at - row_bytes));
  }
}

namespace {

void append_table(std::string& out, const ListFacts& facts) {
  if (facts.users.empty()) {
    return;
  }
  out +=
      "<div class=\"list\" role=\"region\" aria-label=\"New users\" tabindex=\"0\">\n"
      "<table>\n<caption>New users</caption>\n"
      "<thead><tr><th scope=\"col\">Name</th><th scope=\"col\">From</th>"
      "<th scope=\"col\">First call</th><th scope=\"col\">Calls</th></tr></thead>\n<tbody>\n";
  for (const BulletinEntry& user : facts.users) {
    out += "<tr><td>";
    append_caller_text(out, user.name);
    out += "</td><td>";
    append_caller_text(out, user.city);
    out += "</td><td>";
    if (const std::optional<std::string> date = iso_first_call(user.first_call, facts.layout)) {
      out += "<time datetime=\"" + *date + "\">" + *date + "</time>";
    } else {
      append_caller_text(out, user.first_call);
    }
    out += "</td><td class=\"n\">";
    out += std::to_string(user.calls);
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n</div>\n";
}

void append_time(std::string& out, const std::string& datetime, std::string_view shown) {
  out += "<time datetime=\"" + datetime + "\">";
  out += shown;
  out += "</time>";
}

// What a visitor reads before the art: what the list is, when it was made,
// how many it holds and from which day, and where the same list is for a
// program.
void append_facts(std::string& out, const ListFacts& facts) {
  out += "<h1>";
  out += page_heading(facts);
  out += "</h1>\n<p>Made ";
  std::string made = rfc3339_time(facts.made_at);
  std::string shown = made;
  std::replace(shown.begin(), shown.end(), 'T', ' ');
  append_time(out, made, shown);
  out += ". ";
  const std::string first_day = iso_date(facts.window_first);
  if (facts.users.empty()) {
    out += "Nobody joined in the last " + std::to_string(facts.include_days) +
           (facts.include_days == 1 ? " day" : " days") + " (since ";
    append_time(out, first_day, first_day);
    out += ").";
  } else {
    out += std::to_string(facts.count()) +
           (facts.count() == 1 ? " user is listed, who" : " users are listed, who") +
           " joined since ";
    append_time(out, first_day, first_day);
    out += ".";
  }
  if (!facts.json_name.empty()) {
    out += " <a href=\"";
    append_link(out, facts.json_name);
    out += "\" type=\"application/json\">The same list as JSON</a>.";
  }
  out += "</p>\n";
}

}  // namespace

std::string html_page_start(const ListFacts& facts) {
  const std::string heading = page_heading(facts);
  std::string out;
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += heading;
  out += "</title>\n<style>\n";
  append_styles(out);
  out += "</style>\n</head>\n<body>\n<main>\n";
  append_facts(out, facts);
  out += "<div class=\"art\"><pre aria-hidden=\"true\">";
  return out;
}

std::string html_page_end(const ListFacts& facts) {
  std::string out;
  out.reserve(256 + facts.users.size() * 256);
  out += "</pre></div>\n";
  append_table(out, facts);
  out += "</main>\n</body>\n</html>\n";
  return out;
}

std::string html_rendition(const CellGrid& grid, const ListFacts& facts) {
  std::string out = html_page_start(facts);
  // Room for more than the art takes: memory set aside but never written
  // costs nothing, and growing the page would copy it.
  out.reserve(out.size() + static_cast<std::size_t>(grid.rows()) * CellGrid::columns * 8);
  append_html_art(out, grid, 0, grid.rows());
  out += html_page_end(facts);
  return out;
}

}  // namespace zam::bulletin
