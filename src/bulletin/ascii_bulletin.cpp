/*
 * Writes the bulletin without colours or shadows, as header, rows and footer appended in that
 * order to one string. The character '7' for ascii_bits selects plain ASCII frames, and any other
 * value selects CP437 box characters. Header, rows and footer each test it separately, so a caller
 * must give all three the same value or the frames will not match.
 */
#include "bulletin/ascii_bulletin.h"

#include "bulletin/table_geometry.h"

namespace zam::bulletin {

void write_ascii_header(std::string& out,
                        const config::ConfigRecord& record,
                        const TitleLine& title) {
  const int length = static_cast<int>(title.text.size());
  if (record.clear_screen == 'Y') {
    // This is the one escape sequence written here, and it is sent for 7-bit output too.
    out += "\x1B[2J";
  }
  out += "\n";
  if (record.ascii_bits == '7') {
    append_repeated(out, " ", title.indent);
    out += "+-";
    append_repeated(out, "-", length);
    out += "-+\n";
    append_repeated(out, " ", title.indent);
    // The row prints the same title.text that sets the length of the rules, so the edges line up:
    // a 40-character title gives three lines of 44 columns after the indent.
    append_format(out, "| %s |\n", title.text.c_str());
    append_repeated(out, " ", title.indent);
    out += "+-";
    append_repeated(out, "-", length);
    out += "-+\n\n";
    out += "  +";
    append_repeated(out, "-", table_geometry.inner_width());
    out += "+\n";
    out += "  |        Callers Name                Calling From          First Call Calls|\n";
    out += "  |";
    append_repeated(out, "-", table_geometry.inner_width());
    out += "|\n";
    return;
  }
  append_repeated(out, " ", title.indent);
  out += "\xD5\xCD";
  append_repeated(out, "\xCD", length);
  out += "\xCD\xB8\n";
  append_repeated(out, " ", title.indent);
  append_format(out, "\xB3 %s \xB3\n", title.text.c_str());
  append_repeated(out, " ", title.indent);
  out += "\xD4\xCD";
  append_repeated(out, "\xCD", length);
  out += "\xCD\xBE\n\n";
  out += "  \xD5";
  append_repeated(out, "\xCD", table_geometry.inner_width());
  out += "\xB8\n";
  out += "  \xB3        Callers Name                Calling From          First Call Calls\xB3\n";
  out += "  ";
  append_column_rule(out, '\xC6', '\xD1', '\xB5');
  out += "\n";
}

RowPieces ascii_row_pieces(char ascii_bits) {
  // Either frame is a single byte, so column positions are the same in both modes.
  const std::string frame = ascii_bits == '7' ? "|" : "\xB3";
  return RowPieces{"  " + frame + " ", frame + " ", frame + " ", " " + frame + " ",
                   " " + frame + "\n"};
}

void write_ascii_row(std::string& out,
                     const BulletinEntry& entry,
                     gt::UserFileLayout layout,
                     char ascii_bits) {
  RowFields fields;
  format_row_fields(entry, layout, fields);
  append_row(out, ascii_row_pieces(ascii_bits), fields);
}

void write_ascii_footer(std::string& out, char ascii_bits) {
  if (ascii_bits == '7') {
    out += "  +";
    append_repeated(out, "-", table_geometry.inner_width());
    out += "+\n\n";
    return;
  }
  out += "  ";
  // The junctions close the column bars from below; the 7-bit footer is a plain run of dashes
  // instead.
  append_column_rule(out, '\xD4', '\xCF', '\xBE');
  out += "\n\n";
}

}  // namespace zam::bulletin
