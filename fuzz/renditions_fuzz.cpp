// Bulletin bytes and the facts of a list through every rendition that needs
// no library: the interpreter's grid, the UTF-8 texts, the web page (whole
// and in pieces, as the run writes it) and the JSON.  What a reader would
// trip over is checked: a cell outside the grid or in no PC colour, a page
// with a stray "<" or "&" or an unclosed element, art that is not the
// grid's glyphs, JSON that a strict parser refuses or whose list is not the
// list, UTF-8 that does not decode back to the bulletin.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/renditions/ansi_interpreter.h"
#include "bulletin/renditions/cell_grid.h"
#include "bulletin/renditions/html_rendition.h"
#include "bulletin/renditions/json_rendition.h"
#include "bulletin/renditions/list_facts.h"
#include "bulletin/renditions/utf8_rendition.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "platform/console/cp437.h"

namespace {

using zam::bulletin::CellGrid;
using zam::bulletin::ListFacts;

// One UTF-8 sequence at text[at], shortest form, no surrogate; its code
// point, or nullopt.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& at) {
  // The caller must make sure that at is inside the text. The position moves only on success;
  // every refusal leaves it at the lead byte, so a loop that ignored nullopt would never get
  // further.
  const auto lead = static_cast<unsigned char>(text[at]);
  int length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  // C0 and C1 are left out because they could only begin an overlong form of an ASCII character.
  // F5 and above are left out because they would pass 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (at + static_cast<std::size_t>(length) > text.size()) {
    return std::nullopt;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    // Each continuation byte adds six bits below those already read. E2 96 88 goes 0x02, then
    // 0x96, then 0x2588.
    cp = cp << 6 | (next & 0x3F);
  }
  // Indexed by sequence length, so entries 0 and 1 are only padding. E0 80 AF gives 0x2F, which is
  // below 0x800 and refused as overlong; F4 90 80 80 gives 0x110000 and is refused as too large.
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return std::nullopt;
  }
  at += static_cast<std::size_t>(length);
  return cp;
}

// CP437 bytes back from the UTF-8 renditions: ASCII as itself, every other
// character as the console's byte for it.
FUZZ_NO_COVERAGE std::optional<std::string> cp437_from_utf8(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::optional<char32_t> cp = decode_utf8(text, at);
    if (!cp) {
      return std::nullopt;
    }
    // Controls and DEL come back unchanged here, so the round trip covers every byte below 0x80
    // without asking the console's table. A character that the table does not know fails the whole
    // text rather than being skipped.
    if (*cp < 0x80) {
      out.push_back(static_cast<char>(*cp));
    } else if (const auto byte = zam::platform::cp437_from_unicode(*cp)) {
      out.push_back(static_cast<char>(*byte));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// A strict reader of one JSON text (RFC 8259): values, strings with their
// escapes, numbers; the users array's length and its names are kept.
class JsonReader {
 public:
  // Only a view is kept, so the JSON text must outlive the reader. One reader reads one document:
  // neither the position nor the maps are ever reset.
  explicit JsonReader(std::string_view text) : text_(text) {}

  bool document() {
    space();
    // The root has the empty path, which is why a top-level member is found as "/count" with one
    // slash. The maps are filled while reading, so they are complete only once this has returned
    // true.
    if (!value("")) {
      return false;
    }
    space();
    // Anything but white space after the first value is refused, while the line feed that ends the
    // JSON is let through by the space() before.
    return at_ == text_.size();
  }
  std::map<std::string, std::vector<std::string>> strings;  // UTF-8, numbers as written
  std::map<std::string, long> lengths;                      // of the arrays

 private:
  void space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  // A mismatch consumes nothing, so callers can try one character after another, as number() does
  // with its signs and exponent letters.
  bool eat(char ch) {
    if (at_ < text_.size() && text_[at_] == ch) {
      ++at_;
      return true;
    }
    return false;
  }
  bool literal(std::string_view word) {
    // A word cut short by the end of the text compares unequal, because substr then gives fewer
    // characters. What follows the word is left to the caller: "truex" is taken as true, and the x
    // then fails where a comma, a bracket or the end is due.
    if (text_.substr(at_, word.size()) != word) {
      return false;
    }
    at_ += word.size();
    return true;
  }
  static void append_utf8(std::string& out, char32_t cp) {
    // The shift binds tighter than the OR, so the lead byte takes the top bits. U+00E9 becomes
    // 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | cp >> 6));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | cp >> 12));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | cp >> 18));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  bool hex4(char32_t& cp) {
    // Checked once for all four digits, so the loop can advance without looking at the end again.
    // A bad digit leaves the position in the middle of the escape, which does no harm because
    // every caller then gives up the whole document.
    if (at_ + 4 > text_.size()) {
      return false;
    }
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      const char ch = text_[at_++];
      const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                        : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                        : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                 : -1;
      if (digit < 0) {
        return false;
      }
      cp = cp << 4 | static_cast<char32_t>(digit);
    }
    return true;
  }
  bool string(std::string* out) {
    if (!eat('"')) {
      return false;
    }
    std::string text;
    while (at_ < text_.size()) {
      const auto ch = static_cast<unsigned char>(text_[at_]);
      if (ch == '"') {
        ++at_;
        // The result is written only when the closing quote is reached, so a refused string leaves
        // the caller's text untouched.
        if (out != nullptr) {
          *out = text;
        }
        return true;
      }
      // JSON allows a control character in a string only as an escape, so a raw line feed or tab
      // is an error here. DEL is not among them and passes.
      if (ch < 0x20) {
        return false;
      }
      if (ch == '\\') {
        ++at_;
        if (at_ >= text_.size()) {
          return false;
        }
        const char e = text_[at_++];
        // The two tables run in parallel: the letter found at index k stands for the character at
        // index k. For "\n" the n is at index 5, and to[5] is the line feed.
        static constexpr std::string_view from = "\"\\/bfnrt";
        static constexpr std::string_view to = "\"\\/\b\f\n\r\t";
        if (const std::size_t k = from.find(e); k != std::string_view::npos) {
          text.push_back(to[k]);
        } else if (e == 'u') {
          char32_t cp = 0;
          if (!hex4(cp)) {
            return false;
          }
          // A high half is valid only with a low half escaped right after it. D83D then DE00 gives
          // 0x10000 + 0xF400 + 0x200 = 0x1F600. A low half met on its own is refused below, so
          // append_utf8 never receives a surrogate.
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            char32_t low = 0;
            if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) {
              return false;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
          }
          append_utf8(text, cp);
        } else {
          return false;
        }
        continue;
      }
      // decode_utf8 moves the position past the character, so its start is saved first and the
      // bytes are copied as they stood. Raw bytes that are not UTF-8 thus make the whole JSON
      // fail.
      const std::size_t from_at = at_;
      if (!decode_utf8(text_, at_)) {
        return false;
      }
      text.append(text_.substr(from_at, at_ - from_at));
    }
    return false;
  }
  bool number() {
    const std::size_t start = at_;
    eat('-');
    // After a leading zero no further integer digit is read. "01" therefore ends as the number 0,
    // and the 1 left over is refused by whoever expected a comma, a bracket or the end.
    if (eat('0')) {
    } else if (at_ < text_.size() && text_[at_] >= '1' && text_[at_] <= '9') {
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
        ++at_;
      }
    } else {
      return false;
    }
    if (eat('.')) {
      // The position is remembered to demand at least one digit: "1." and, further down, "1e" or
      // "1e+" are refused.
      const std::size_t digits = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
        ++at_;
      }
      if (at_ == digits) {
        return false;
      }
    }
    if (eat('e') || eat('E')) {
      if (!eat('+')) {
        eat('-');
      }
      const std::size_t digits = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
        ++at_;
      }
      if (at_ == digits) {
        return false;
      }
    }
    return at_ > start;
  }
  // Every string and number is kept under its path: "/board",
  // "/users[]/name", "/stored/board".
  bool value(const std::string& path, int depth = 0) {
    // The root is at depth 0, and each object or array adds one. The limit bounds the recursion,
    // so deeply nested text gives a failed read, not an exhausted stack.
    if (depth > 16 || at_ >= text_.size()) {
      return false;
    }
    const char ch = text_[at_];
    if (ch == '{') {
      ++at_;
      space();
      if (eat('}')) {
        return true;
      }
      std::set<std::string> keys;
      do {
        space();
        std::string name;
        // A repeated key in the same object is refused, although many parsers would quietly keep
        // one of the two. The set belongs to this object alone, so each user may have a name of
        // its own.
        if (!string(&name) || !keys.insert(name).second) {
          return false;
        }
        space();
        if (!eat(':')) {
          return false;
        }
        space();
        if (!value(path + "/" + name, depth + 1)) {
          return false;
        }
        space();
      } while (eat(','));
      // A comma always leads back to reading another key, so a trailing one as in {"a":1,} fails
      // in string() at the brace.
      return eat('}');
    }
    if (ch == '[') {
      ++at_;
      long count = 0;
      space();
      if (!eat(']')) {
        do {
          space();
          if (!value(path + "[]", depth + 1)) {
            return false;
          }
          ++count;
          space();
        } while (eat(','));
        if (!eat(']')) {
          return false;
        }
      }
      // Elements are read under path + "[]" but the length is kept under the plain path, so the
      // users are counted at "/users" and their names gathered at "/users[]/name". If an array
      // path occurs more than once, the last length replaces the earlier ones.
      lengths[path] = count;
      return true;
    }
    if (ch == '"') {
      std::string text;
      if (!string(&text)) {
        return false;
      }
      // Values under one path are appended in document order, so the names line up with the users
      // by index. The text kept is the decoded one, with escapes already resolved. true, false and
      // null leave no entry at all.
      strings[path].push_back(text);
      return true;
    }
    if (ch == 't') {
      return literal("true");
    }
    if (ch == 'f') {
      return literal("false");
    }
    if (ch == 'n') {
      return literal("null");
    }
    const std::size_t start = at_;
    if (!number()) {
      return false;
    }
    strings[path].emplace(strings[path].end(), text_.substr(start, at_ - start));
    return true;
  }

  std::string_view text_;
  // Never goes past the size of the text: each advance is made only after a bounds check. The
  // substr calls rely on this, since they throw for a start beyond the end.
  std::size_t at_ = 0;
};

// The text of CP437 bytes as JSON gives it back: every byte as its glyph,
// the controls (which have glyphs only on screen) as themselves.
std::string json_text_of(std::string_view cp437) {
  std::string out;
  for (const char ch : cp437) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) {
      out.push_back(ch);
    } else {
      zam::platform::append_cp437_glyph(out, byte);
    }
  }
  return out;
}

// No C0 or C1 control, DEL, in UTF-8 text.
FUZZ_NO_COVERAGE bool is_shown_text(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::optional<char32_t> cp = decode_utf8(text, at);
    // Bytes that are not UTF-8 count as not shown. The second range takes in DEL and the C1
    // controls, U+0080 to U+009F, which are two bytes long and so cannot be found by looking at
    // single bytes.
    if (!cp || *cp < 0x20 || (*cp >= 0x7F && *cp < 0xA0)) {
      return false;
    }
  }
  return true;
}

// A strict reading of the page: every "<" opens a known element or closes
// the one open, every "&" is an entity, every attribute's value is quoted,
// and the elements nest.  Gives the text inside the <pre>, entities decoded
// and tags dropped, or nullopt with the reason on standard error.
FUZZ_NO_COVERAGE std::optional<std::string> read_page(std::string_view page) {
  static const std::set<std::string, std::less<>> elements = {
      "html",   "head",   "meta",       "title", "style",   "body",    "main",  "header",
      "footer", "nav",    "section",    "div",   "h1",      "h2",      "h3",    "p",
      "a",      "span",   "pre",        "time",  "table",   "caption", "thead", "tbody",
      "tfoot",  "tr",     "th",         "td",    "small",   "strong",  "em",    "b",
      "br",     "hr",     "abbr",       "code",  "output",  "data",    "ul",    "ol",
      "li",     "figure", "figcaption", "link",  "article", "aside",   "wbr",   "noscript"};
  // These have no closing tag, so they are never put on the stack of open elements. A "</br>"
  // would fail as closing nothing.
  static const std::set<std::string, std::less<>> void_elements = {"meta", "br", "hr", "link",
                                                                   "wbr"};
  static const std::string_view entities[] = {"&amp;", "&lt;",   "&gt;",   "&quot;",
                                              "&#39;", "&apos;", "&#x27;", "&nbsp;"};
  auto fail = [&](std::size_t at, const char* why) -> std::optional<std::string> {
    // The page is a view without a terminating zero, so the precision bounds the print: at most 60
    // bytes, and none when the position is at the very end.
    std::fprintf(stderr, "page at %zu: %s: %.*s\n", at, why,
                 static_cast<int>(std::min<std::size_t>(60, page.size() - at)), page.data() + at);
    return std::nullopt;
  };
  if (page.substr(0, 16) != "<!DOCTYPE html>\n") {
    return fail(0, "no doctype");
  }
  std::vector<std::string> open;
  std::string art;
  bool in_pre = false;
  std::size_t at = 16;
  while (at < page.size()) {
    const char ch = page[at];
    if (ch == '<') {
      const bool closing = page.substr(at, 2) == "</";
      std::size_t name_at = at + (closing ? 2 : 1);
      std::size_t end = name_at;
      while (end < page.size() &&
             ((page[end] >= 'a' && page[end] <= 'z') || (page[end] >= '0' && page[end] <= '9'))) {
        ++end;
      }
      const std::string name(page.substr(name_at, end - name_at));
      if (elements.find(name) == elements.end()) {
        return fail(at, "an unknown element");
      }
      if (closing) {
        // Only the innermost open element may be closed, which is what enforces nesting:
        // "<b><em></b>" fails at "</b>" because em is on top.
        if (open.empty() || open.back() != name || end >= page.size() || page[end] != '>') {
          return fail(at, "a closing tag of no open element");
        }
        open.pop_back();
        in_pre = in_pre && name != "pre";
        at = end + 1;
        continue;
      }
      // Attributes: name, or name="value" with no "<", no quote and only
      // entities for "&".
      at = end;
      while (true) {
        while (at < page.size() && page[at] == ' ') {
          ++at;
        }
        if (at >= page.size()) {
          return fail(at, "a tag cut short");
        }
        if (page[at] == '>') {
          ++at;
          break;
        }
        std::size_t attr_end = at;
        while (attr_end < page.size() &&
               ((page[attr_end] >= 'a' && page[attr_end] <= 'z') || page[attr_end] == '-')) {
          ++attr_end;
        }
        if (attr_end == at) {
          return fail(at, "no attribute name");
        }
        at = attr_end;
        if (page.substr(at, 2) == "=\"") {
          const std::size_t close = page.find('"', at + 2);
          if (close == std::string_view::npos) {
            return fail(at, "an attribute value not closed");
          }
          const std::string_view value = page.substr(at + 2, close - at - 2);
          if (value.find('<') != std::string_view::npos) {
            return fail(at, "a '<' in an attribute value");
          }
          for (std::size_t amp = value.find('&'); amp != std::string_view::npos;
               amp = value.find('&', amp + 1)) {
            bool known = false;
            for (const std::string_view e : entities) {
              known = known || value.substr(amp, e.size()) == e;
            }
            if (!known) {
              return fail(at, "an '&' in an attribute value that is no entity");
            }
          }
          at = close + 1;
        } else if (page[at] != ' ' && page[at] != '>') {
          return fail(at, "an attribute value not quoted");
        }
      }
      // A style sheet is raw text, where entities are not decoded, so it is skipped as one piece
      // together with its 8-character closing tag. Style is therefore never pushed as open.
      if (name == "style") {
        const std::size_t close = page.find("</style>", at);
        if (close == std::string_view::npos) {
          return fail(at, "a style not closed");
        }
        const std::string_view css = page.substr(at, close - at);
        if (css.find('<') != std::string_view::npos || css.find('&') != std::string_view::npos) {
          return fail(at, "a '<' or '&' in the style");
        }
        at = close + 8;
        continue;
      }
      if (void_elements.find(name) == void_elements.end()) {
        open.push_back(name);
      }
      in_pre = in_pre || name == "pre";
      continue;
    }
    if (ch == '&') {
      std::optional<char> decoded;
      for (const std::string_view e : entities) {
        if (page.substr(at, e.size()) == e) {
          // The zero byte is only a marker for the no-break space, which needs two bytes in UTF-8
          // and is written out below. The spellings not named here all mean the apostrophe.
          decoded = e == "&amp;"    ? '&'
                    : e == "&lt;"   ? '<'
                    : e == "&gt;"   ? '>'
                    : e == "&quot;" ? '"'
                    : e == "&nbsp;" ? '\0'
                                    : '\'';
          // Skipping the whole entity keeps its result from being read again: "&amp;lt;" gives the
          // text "&lt;", not "<".
          at += e.size();
          break;
        }
      }
      if (!decoded) {
        return fail(at, "an '&' that is no entity");
      }
      if (in_pre) {
        if (*decoded == '\0') {
          art += "\xC2\xA0";
        } else {
          art.push_back(*decoded);
        }
      }
      continue;
    }
    if (ch == '>') {
      return fail(at, "a '>' in text");
    }
    if (in_pre) {
      art.push_back(ch);
    }
    ++at;
  }
  if (!open.empty()) {
    return fail(at, "elements left open");
  }
  if (at != page.size() || page.substr(page.size() - 8) != "</html>\n") {
    return fail(at, "no end after </html>");
  }
  return art;
}

std::string grid_text(const CellGrid& grid) {
  std::string out;
  for (int row = 0; row < grid.rows(); ++row) {
    // Line feeds stand between rows and not after the last. Each row is written at full width, so
    // blanks at its end must be in the page's art as well.
    if (row > 0) {
      out.push_back('\n');
    }
    for (int col = 0; col < CellGrid::columns; ++col) {
      zam::platform::append_cp437_glyph(out, grid.at(row, col).glyph);
    }
  }
  return out;
}

ListFacts make_facts(zam::fuzz::FuzzInput& in) {
  // The order of these reads fixes how input bytes map to facts; changing it gives saved inputs
  // another meaning. The day is 1 to 31 whatever the month, so dates such as 31 February occur,
  // and include_days may be negative.
  ListFacts facts;
  facts.bbs_name = in.text(40);
  facts.run_date.years_since_1900 = 70 + in.u8() % 140;
  facts.run_date.month0 = in.u8() % 12;
  facts.run_date.day = 1 + in.u8() % 31;
  facts.include_days = in.i16();
  facts.sort_order = static_cast<char>(in.u8());
  facts.layout = in.flag() ? zam::gt::UserFileLayout::layout2 : zam::gt::UserFileLayout::layout1;
  const int users = in.u8() % 24;
  // Stops when the input runs out, so a large count does not fill the list with blank users. The
  // last user may still have empty texts and zero calls.
  for (int i = 0; i < users && in.left() > 0; ++i) {
    zam::bulletin::BulletinEntry user;
    user.name = in.text(30);
    user.city = in.text(30);
    user.first_call = in.text(8);
    user.calls = in.i16();
    facts.users.push_back(user);
  }
  return facts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zam::fuzz::FuzzInput in(data, size);
  // Gives 1 to 30 rows: a byte of 200 makes 1 + 20 = 21, and an empty input makes 1.
  const int block_rows = 1 + in.u8() % 30;
  const ListFacts facts = make_facts(in);
  const std::string bulletin = in.rest();

  const CellGrid grid = zam::bulletin::interpret_ansi(bulletin);
  long line_feeds = 0;
  long glyphs = 0;
  for (const char ch : bulletin) {
    line_feeds += ch == '\n' ? 1 : 0;
    glyphs += static_cast<unsigned char>(ch) >= 0x20 ? 1 : 0;
  }
  // A row is added by a line feed or by a glyph that wraps, never by a move.
  FUZZ_CHECK(grid.rows() <= line_feeds + glyphs + 1, "the grid grows only by line feeds and wraps");
  for (int row = 0; row < grid.rows(); ++row) {
    for (int col = 0; col < CellGrid::columns; ++col) {
      const zam::bulletin::Cell cell = grid.at(row, col);
      FUZZ_CHECK(cell.fg < 16 && cell.bg < 8, "every cell is in the PC's colours");
      FUZZ_CHECK(cell.glyph >= 0x20 && cell.glyph != 0x7F, "every cell holds a glyph");
    }
  }

  const std::string utf8 = zam::bulletin::utf8_rendition(bulletin);
  const std::optional<std::string> back = cp437_from_utf8(utf8);
  FUZZ_CHECK(back && *back == bulletin, "the UTF-8 rendition decodes back to the bulletin");
  FUZZ_CHECK(zam::bulletin::utf8_rendition(std::string_view{}).empty(), "nothing gives nothing");

  // A message quoting bytes of either encoding reads as UTF-8, and UTF-8
  // stays as it was.
  const std::string message = zam::platform::utf8_or_cp437_text(bulletin);
  std::size_t at = 0;
  bool valid_input = true;
  for (std::size_t i = 0; i < bulletin.size() && valid_input;) {
    // decode_utf8 advances i itself, so the loop has no step of its own; on a failure i stays and
    // valid_input ends the loop.
    valid_input = decode_utf8(bulletin, i).has_value();
  }
  while (at < message.size()) {
    FUZZ_CHECK(decode_utf8(message, at).has_value(), "a message's text is UTF-8");
  }
  FUZZ_CHECK(!valid_input || message == bulletin, "UTF-8 in a message stays as it is");

  const std::string page = zam::bulletin::html_rendition(grid, facts);
  const std::optional<std::string> art = read_page(page);
  FUZZ_CHECK(art.has_value(), "the page reads strictly");
  FUZZ_CHECK(*art == grid_text(grid), "the page's art is the grid's glyphs, row by row");

  // The page as the run writes it: its start, the rows a block at a time as
  // the interpreter gives them, its end.
  std::string pieces = zam::bulletin::html_page_start(facts);
  int rows_given = 0;
  zam::bulletin::interpret_ansi_rows(bulletin, block_rows, [&](const CellGrid& rows, int count) {
    // Each block goes on from the last one on a new line; some blocks a
    // row at a time, each row after a block's first on a line of its own.
    if (rows_given > 0) {
      pieces += '\n';
    }
    // Which way a block is written depends on the rows before it. With blocks of 5 rows, the first
    // is given whole, the second, after 5 rows, row by row, and the third, after 10, whole again.
    if (count > 1 && (rows_given & 1) != 0) {
      for (int row = 0; row < count; ++row) {
        zam::bulletin::append_html_art(pieces, rows, row, row + 1);
      }
    } else {
      zam::bulletin::append_html_art(pieces, rows, 0, count);
    }
    rows_given += count;
  });
  pieces += zam::bulletin::html_page_end(facts);
  FUZZ_CHECK(rows_given == grid.rows(), "the blocks give every row");
  FUZZ_CHECK(pieces == page, "the page from pieces is the page made whole");

  const std::string json = zam::bulletin::json_rendition(facts);
  JsonReader reader(json);
  // Must run before the maps are looked at, as it fills them.
  FUZZ_CHECK(reader.document(), "the JSON reads strictly");
  FUZZ_CHECK(!json.empty() && json.back() == '\n', "the JSON ends with a line feed");
  FUZZ_CHECK(reader.lengths["/users"] == static_cast<long>(facts.users.size()),
             "the JSON lists every user");
  FUZZ_CHECK(
      reader.strings["/count"] == std::vector<std::string>{std::to_string(facts.users.size())},
      "the JSON counts the users it lists");
  // The stored texts are given where the shown ones differ: those with a
  // control character.
  const auto has_control = [](const std::string& text) {
    for (const char ch : text) {
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
        return true;
      }
    }
    return false;
  };
  const std::vector<std::string>& stored_board = reader.strings["/stored/board"];
  FUZZ_CHECK((stored_board.empty() ? reader.strings["/board"] : stored_board) ==
                 std::vector<std::string>{json_text_of(facts.bbs_name)},
             "the JSON keeps the board's name as stored");
  // These references stay good while later lookups add paths, because a map never moves its
  // elements.
  const std::vector<std::string>& shown_names = reader.strings["/users[]/name"];
  const std::vector<std::string>& stored_names = reader.strings["/users[]/stored/name"];
  FUZZ_CHECK(shown_names.size() == facts.users.size(), "the JSON names every user");
  std::size_t next_stored = 0;
  for (std::size_t i = 0; i < facts.users.size(); ++i) {
    const std::string raw = json_text_of(facts.users[i].name);
    // Stored names carry no user index, so they are matched in order with a cursor. For the names
    // "Al", "B" with a control, and "Cy", one is stored: the cursor stays at 0 for Al, moves to 1
    // at B and is past the end for Cy.
    const bool stored_here = next_stored < stored_names.size() && stored_names[next_stored] == raw;
    if (has_control(facts.users[i].name)) {
      FUZZ_CHECK(stored_here, "the JSON keeps a name with a control as stored");
    } else {
      FUZZ_CHECK(shown_names[i] == raw, "the JSON shows a plain name as stored");
    }
    next_stored += stored_here ? 1 : 0;
  }
  // A cursor short of the end means a stored name that belongs to no user or is out of order.
  FUZZ_CHECK(next_stored == stored_names.size(), "every stored name is a user's");
  // The texts shown, as a script would print them.
  for (const char* path : {"/board", "/users[]/name", "/users[]/from"}) {
    for (const std::string& text : reader.strings[path]) {
      FUZZ_CHECK(is_shown_text(text), "a shown text holds no control character");
    }
  }
  return 0;
}
