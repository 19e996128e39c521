/*
 * Builds the pieces of text that bulletins are made of: the title line, the column rule and the
 * table rows, plus the change from "\n" to CR LF. For a row, format_row_fields turns an entry into
 * column texts, a RowPieces holds the constant text around them, and append_row joins the two. The
 * pieces are prepared once, through dos_row_pieces when the rows go straight to a DOS file, and
 * then used for each row. Caller text has its control bytes replaced on the way, so it can neither
 * break a row nor change its length.
 */
#include "bulletin/bulletin_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "bulletin/days_since.h"
#include "bulletin/table_geometry.h"

namespace zam::bulletin {

namespace {

// The byte a caller's text shows in a bulletin (see caller_text).
char safe_byte(char c) {
  // Where plain char is signed, bytes from 0x80 up would compare as negative and turn into '?';
  // the cast keeps accented letters.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F ? '?' : c;
}

void replace_control_bytes(std::string& text) {
  for (char& c : text) {
    c = safe_byte(c);
  }
}

// Name and city share one width.  The first call's column is always full in
// layout 1, whose stored texts are no longer than it.
constexpr std::size_t text_column_width = table_geometry.name.width;
// The row code pads and measures name and city with the one constant, so a geometry that parts the
// two widths must stop the build.
static_assert(table_geometry.city.width == table_geometry.name.width);
constexpr std::size_t first_call_width = table_geometry.first_call.width;

// caller_text of text at out, which has room for it.
void put_caller_text(char* out, std::string_view text) {
  for (const char c : text) {
    *out++ = safe_byte(c);
  }
}

// caller_text of text, padded with blanks to width on the right: "%-27s".
// Longer texts are kept whole.
void append_caller_text(std::string& out, std::string_view text, std::size_t width) {
  const std::size_t at = out.size();
  out.resize(at + std::max(text.size(), width), ' ');
  put_caller_text(out.data() + at, text);
}

// printf's "%<width>d" of value at out, or "%0<width>d" when pad is '0' (the
// zeros go between the sign and the digits); returns the end of the text.
char* put_decimal(char* out, int value, int width, char pad) {
  // Ten digits hold any 32-bit magnitude, and digits are collected last first. With width 4, -5
  // leaves a fill of 2 and gives "  -5", or "-005" when pad is '0'. A number wider than width is
  // written whole, so out needs room for it.
  char digits[10];
  int count = 0;
  // Negated as unsigned, because negating the lowest int would overflow.
  unsigned int magnitude =
      value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
  // Runs at least once, so that 0 gives the digit "0".
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int fill = width - count - (value < 0 ? 1 : 0);
  for (; pad != '0' && fill > 0; --fill) {
    *out++ = ' ';
  }
  if (value < 0) {
    *out++ = '-';
  }
  for (; fill > 0; --fill) {
    *out++ = '0';
  }
  while (count > 0) {
    *out++ = digits[--count];
  }
  return out;
}

// end must point into column.text, at most 255 bytes from its start, as the size is kept in one
// byte.
void set_size(ColumnText& column, const char* end) {
  column.size = static_cast<std::uint8_t>(end - column.text);
}

// The layout-2 first-call column: "%2d-%02d-%02d" of the printed date.
ColumnText printed_date_column(std::string_view first_call) {
  // 5 March 2024 gives " 3-05-24".
  const PrintedDate date = printed_date(first_call);
  ColumnText column;
  char* end = put_decimal(column.text, date.month, 2, ' ');
  *end++ = '-';
  end = put_decimal(end, date.day, 2, '0');
  *end++ = '-';
  set_size(column, put_decimal(end, date.year, 2, '0'));
  return column;
}

}  // namespace

void append_format(std::string& out, const char* format, ...) {
  char buffer[512];
  std::va_list args;
  va_start(args, format);
  const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (needed < 0) {
    return;
  }
  // needed leaves out the closing NUL, so 511 characters still fit the buffer and 512 go to the
  // heap.
  if (static_cast<std::size_t>(needed) < sizeof buffer) {
    out.append(buffer, static_cast<std::size_t>(needed));
    return;
  }
  std::vector<char> large(static_cast<std::size_t>(needed) + 1);
  // The first vsnprintf used up args, so the list is started afresh for the second pass.
  va_start(args, format);
  std::vsnprintf(large.data(), large.size(), format, args);
  va_end(args);
  out.append(large.data(), static_cast<std::size_t>(needed));
}

// Takes the columns in the order of a row, and adds no line end; that is left to the caller.
void append_column_rule(std::string& out, char left, char tee, char right) {
  const TableGeometry& table = table_geometry;
  out += left;
  append_repeated(out, "\xCD", table.name.span());
  out += tee;
  append_repeated(out, "\xCD", table.city.span());
  out += tee;
  append_repeated(out, "\xCD", table.first_call.span());
  out += tee;
  append_repeated(out, "\xCD", table.calls.span());
  out += right;
}

// A count of zero or less appends nothing.
void append_repeated(std::string& out, std::string_view piece, int count) {
  for (int i = 0; i < count; ++i) {
    out.append(piece);
  }
}

std::string caller_text(std::string_view text) {
  std::string safe(text);
  replace_control_bytes(safe);
  return safe;
}

// Must run only once over a text: a "\r\n" already there would become "\r\r\n".
void append_dos_text(std::string& out, std::string_view text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      out.append(text.substr(start));
      return;
    }
    out.append(text.substr(start, lf - start));
    out.append("\r\n");
    start = lf + 1;
  }
}

std::string dos_text(std::string_view text) {
  std::string out;
  // Room for one line feed in sixteen bytes; more of them only make the string grow again.
  out.reserve(text.size() + text.size() / 16);
  append_dos_text(out, text);
  return out;
}

TitleLine make_title_line(const config::ConfigRecord& record) {
  TitleLine title;
  append_format(title.text, "New Users Joining %s In The Past %d Days",
                config::field_text(record.bbs_name).c_str(), record.include_days);
  // Half the length is rounded down: a 39-character title starts 19 columns left of the centre. A
  // title too long for the centre gives a negative indent.
  title.indent = table_geometry.title_centre() - static_cast<int>(title.text.size()) / 2;
  return title;
}

PrintedDate printed_date(std::string_view first_call) {
  const std::optional<FirstCallDate> date =
      read_first_call(first_call, gt::UserFileLayout::layout2);
  if (!date) {
    return PrintedDate{};
  }
  // Two-digit years: 1999 gives 99, 2000 gives 0 and 2024 gives 24. Only one century is taken off,
  // so 2100 gives 100.
  int year = date->year - 1900;
  if (year > 99) {
    year -= 100;
  }
  return PrintedDate{date->month, date->day, year};
}

RowPieces::RowPieces(std::string lead_piece,
                     std::string after_name_piece,
                     std::string after_city_piece,
                     std::string after_first_call_piece,
                     std::string tail_piece)
    : lead(std::move(lead_piece)),
      after_name(std::move(after_name_piece)),
      after_city(std::move(after_city_piece)),
      after_first_call(std::move(after_first_call_piece)),
      tail(std::move(tail_piece)) {
  // Reads the members, since the parameters have been moved from. Each offset is taken just before
  // its column's blanks are added; the name needs none, as it starts right after lead.
  blank_row = lead;
  blank_row.append(text_column_width, ' ');
  blank_row += after_name;
  city_at = blank_row.size();
  blank_row.append(text_column_width, ' ');
  blank_row += after_city;
  first_call_at = blank_row.size();
  blank_row.append(first_call_width, ' ');
  blank_row += after_first_call;
}

void append_row(std::string& out, const RowPieces& pieces, const RowFields& fields) {
  // A name or city that is too long, or a first call of another width, would overrun its blanks,
  // so such a row is built piece by piece below. Both ways give the same bytes for a row that
  // fits.
  if (fields.name.size() <= text_column_width && fields.city.size() <= text_column_width &&
      fields.first_call.size == first_call_width) {
    // The usual widths: the blank row with the texts written into it, and
    // the calls and the tail after it.
    const std::size_t at = out.size();
    out.resize(at + pieces.blank_row.size() + fields.calls.size + pieces.tail.size());
    // Taken after the resize, which may move the string's storage.
    char* row = out.data() + at;
    std::memcpy(row, pieces.blank_row.data(), pieces.blank_row.size());
    put_caller_text(row + pieces.lead.size(), fields.name);
    put_caller_text(row + pieces.city_at, fields.city);
    std::memcpy(row + pieces.first_call_at, fields.first_call.text, first_call_width);
    char* calls = row + pieces.blank_row.size();
    std::memcpy(calls, fields.calls.text, fields.calls.size);
    std::memcpy(calls + fields.calls.size, pieces.tail.data(), pieces.tail.size());
    return;
  }
  // Here an overlong text pushes the rest of its row to the right instead of being cut.
  out += pieces.lead;
  append_caller_text(out, fields.name, text_column_width);
  out += pieces.after_name;
  append_caller_text(out, fields.city, text_column_width);
  out += pieces.after_city;
  out += fields.first_call.view();
  out += pieces.after_first_call;
  out += fields.calls.view();
  out += pieces.tail;
}

// Converts the pieces and builds a new RowPieces, rather than converting blank_row: each line feed
// adds a byte, so the column offsets must be worked out again.
RowPieces dos_row_pieces(const RowPieces& pieces) {
  return RowPieces{dos_text(pieces.lead), dos_text(pieces.after_name), dos_text(pieces.after_city),
                   dos_text(pieces.after_first_call), dos_text(pieces.tail)};
}

void format_row_fields(const BulletinEntry& entry, gt::UserFileLayout layout, RowFields& fields) {
  fields.name = entry.name;
  fields.city = entry.city;
  ColumnText& first_call = fields.first_call;
  if (layout == gt::UserFileLayout::layout2) {
    first_call = printed_date_column(entry.first_call);
  } else {
    // "%+8s": the plus flag does nothing to text, and a stored text has at
    // most 8 characters, so the column is always 8 wide.
    const std::string_view stored = std::string_view(entry.first_call).substr(0, first_call_width);
    // Right-aligned: a stored text of 6 characters gets 2 blanks before it. The cut to the column
    // width above keeps pad from wrapping below zero.
    const std::size_t pad = first_call_width - stored.size();
    for (std::size_t i = 0; i < first_call_width; ++i) {
      first_call.text[i] = i < pad ? ' ' : safe_byte(stored[i - pad]);
    }
    first_call.size = first_call_width;
  }
  set_size(fields.calls,
           put_decimal(fields.calls.text, entry.calls, table_geometry.calls.width, ' '));
}

}  // namespace zam::bulletin
