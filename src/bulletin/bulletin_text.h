// Text pieces shared by the two bulletin writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bulletin/selection.h"
#include "config/config_record.h"

namespace zam::bulletin {

// printf-formatted text appended to out, whatever its length.
void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// count copies of piece; nothing when count is 0 or less.
void append_repeated(std::string& out, std::string_view piece, int count);

// The table's double rule across its four columns (table_geometry.h): left,
// the columns joined by tee, right.  Both bulletins' 8-bit tables use it.
void append_column_rule(std::string& out, char left, char tee, char right);

// Text that callers typed (name, city, first call), made safe to send to
// every caller's terminal: each byte below 0x20 and 0x7F becomes '?'; every
// other byte, CP437 letters included, stays as it is.
std::string caller_text(std::string_view text);

// DOS text mode: every "\n" becomes CR LF; nothing else changes.
std::string dos_text(std::string_view text);
void append_dos_text(std::string& out, std::string_view text);

// The title line "New Users Joining <bbs_name> In The Past <days> Days" and
// the indent that centres its box over the table: 0 or negative for a line
// as wide as the table's inside or wider.
struct TitleLine {
  std::string text;
  int indent = 0;
};
TitleLine make_title_line(const config::ConfigRecord& record);

// Layout 2's printed date: month, day and two-digit year of the eight-digit
// first-call text (year minus 1900, less 100 again when above 99).  A text
// that does not read as a date, which the selection never lists, prints as
// zeros.
struct PrintedDate {
  int month = 0;
  int day = 0;
  int year = 0;
};
PrintedDate printed_date(std::string_view first_call);

// A short column's text as printed: the first call (at most 11 characters,
// from the printed date's ranges, or the 8 of layout 1) or the calls (at most
// 6).
struct ColumnText {
  char text[12] = {};
  std::uint8_t size = 0;
  std::string_view view() const {
    return std::string_view(text, size);
  }
};

// The four columns of a row as both bulletins print them, each from its
// printf conversion: "%-27s" of the name and of the city (longer texts whole),
// the first call as "%+8s" of the stored text (layout 1) or "%2d-%02d-%02d"
// of the printed date (layout 2), and "%3d" of the calls.  Names, cities and
// layout-1 dates are caller_text.  The name and the city are the entry's own
// texts, made caller_text and padded as the row is written, so the entry must
// outlive the fields; the other two are their columns' texts.
struct RowFields {
  std::string_view name;
  std::string_view city;
  ColumnText first_call;
  ColumnText calls;
};
void format_row_fields(const BulletinEntry& entry, gt::UserFileLayout layout, RowFields& fields);

// The constant parts of a row of either bulletin, built once per run: a row
// is lead, name, after_name, city, after_city, first call, after_first_call,
// calls, tail, where only the tail holds a line end.  The constructor also
// sets blank_row: the row up to its calls with blank columns at their usual
// widths (table_geometry.h), the city's column at city_at and the first call's at
// first_call_at, into which a row whose texts fit them is written.
struct RowPieces {
  RowPieces(std::string lead_piece,
            std::string after_name_piece,
            std::string after_city_piece,
            std::string after_first_call_piece,
            std::string tail_piece);
  std::string lead;
  std::string after_name;
  std::string after_city;
  std::string after_first_call;
  std::string tail;
  std::string blank_row;
  std::size_t city_at = 0;
  std::size_t first_call_at = 0;
};

// Appends the row of fields between the pieces.
void append_row(std::string& out, const RowPieces& pieces, const RowFields& fields);

// The pieces with every "\n" as CR LF: with them, and fields that never hold
// a line feed, a row is already in its file's form.
RowPieces dos_row_pieces(const RowPieces& pieces);

}  // namespace zam::bulletin
