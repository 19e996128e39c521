/*
 * Builds the colour bulletin by appending to one string: header first, then rows, then footer.
 * Colour state carries over from line to line. After the opening line, a line starts with an erase
 * or with margin spaces before it switches colours, so the line before it must end on slot_bgnd2
 * or the left margin takes the box's background. Rows are joined by append_row from constant
 * coloured pieces and fields formatted per entry.
 */
#include "bulletin/ansi_bulletin.h"

#include "bulletin/table_geometry.h"

namespace zam::bulletin {
namespace {

using config::ConfigRecord;

// The slot only picks the colour value; calling fg or bg picks the table it is looked up in. A
// background slot passed here still compiles and yields a foreground sequence.
const char* fg(const ConfigRecord& record, config::ColourSlot slot) {
  return config::foreground_for(record.colours[slot]);
}

const char* bg(const ConfigRecord& record, config::ColourSlot slot) {
  return config::background_for(record.colours[slot]);
}

// One complete colour switch: a foreground half, then a background half.
void append_colours(std::string& out,
                    const ConfigRecord& record,
                    config::ColourSlot text,
                    config::ColourSlot background) {
  out += fg(record, text);
  out += bg(record, background);
}

}  // namespace

void write_ansi_header(std::string& out, const ConfigRecord& record, const TitleLine& title) {
  using namespace config;
  const ConfigRecord& r = record;
  const int length = static_cast<int>(title.text.size());
  if (r.clear_screen == 'Y') {
    out += "\x1B[2J";
  }
  // Colours are set before the erase because terminals that erase in the current background then
  // fill the rest of the line with slot_bgnd2.
  append_format(out, "%s%s\x1B[K\n\x1B[K\n", fg(r, slot_border), bg(r, slot_bgnd2));

  append_format(out, "\x1B[K\x1B[%dC%s%s\xD5\xCD", title.indent, fg(r, slot_border),
                bg(r, slot_bgnd1));
  append_repeated(out, "\xCD", length);
  append_format(out, "\xCD\xB8%s%s\x1B[K\n", fg(r, slot_border), bg(r, slot_bgnd2));

  // title.text is only measured, while this row spells the title out again so that the board name
  // gets its own colour. The words here must take exactly length columns, plus a space at each
  // side, or the right edge misses its corners.
  append_format(out,
                "\x1B[K\x1B[%dC%s%s\xB3%s%s New Users Joining %s%s%s %s%sIn The Past %d Days "
                "%s%s\xB3%s%s\xDB\x1B[K\n",
                title.indent, fg(r, slot_border), bg(r, slot_bgnd1), fg(r, slot_headr),
                bg(r, slot_bgnd1), fg(r, slot_bbs_name), bg(r, slot_bgnd1),
                field_text(r.bbs_name).c_str(), fg(r, slot_headr), bg(r, slot_bgnd1),
                r.include_days, fg(r, slot_border), bg(r, slot_bgnd1), fg(r, slot_shadow),
                bg(r, slot_bgnd2));

  append_format(out, "\x1B[K\x1B[%dC%s%s\xD4\xCD", title.indent, fg(r, slot_border),
                bg(r, slot_bgnd1));
  append_repeated(out, "\xCD", length);
  append_format(out, "\xCD\xBE%s%s\xDB\x1B[K\n", fg(r, slot_shadow), bg(r, slot_bgnd2));

  // The shadow under the title box keeps the shadow colours just set.
  append_format(out, "\x1B[K     \x1B[%dC", title.indent);
  // The five spaces shift the shadow so that it ends under the right-hand one. With indent 10 and
  // length 40 the box takes columns 11 to 54, the right shadow column 55, and these half blocks
  // columns 16 to 55.
  append_repeated(out, "\xDF", length);
  out += "\x1B[K\n";

  out += "\x1B[K\n\x1B[K\n";

  out += "  ";
  append_colours(out, r, slot_border, slot_bgnd1);
  out += "\xD5";
  append_repeated(out, "\xCD", table_geometry.inner_width());
  out += "\xB8";
  append_colours(out, r, slot_border, slot_bgnd2);
  out += "\x1B[K\n";

  // The caption is a fixed literal and does not follow table_geometry; if the inner width changes,
  // it must be respaced by hand.
  append_format(
      out,
      "  %s%s\xB3%s%s      Callers Name                  Calling From          First Call "
      "Calls%s%s\xB3%s%s\x1B[K\n",
      fg(r, slot_border), bg(r, slot_bgnd1), fg(r, slot_subject), bg(r, slot_bgnd1),
      fg(r, slot_border), bg(r, slot_bgnd1), fg(r, slot_border), bg(r, slot_bgnd2));

  out += "  ";
  append_colours(out, r, slot_border, slot_bgnd1);
  append_column_rule(out, '\xC6', '\xD1', '\xB5');
  append_colours(out, r, slot_shadow, slot_bgnd2);
  out += "\xDB";
  // Leaves slot_bgnd2 active for the margin of whatever comes next, the first row or, in an empty
  // table, the footer.
  append_colours(out, r, slot_border, slot_bgnd2);
  out += "\x1B[K\n";
}

// A row is "  [Border on BGnd1]\xB3[User on BGnd1] <name>[Border on
// BGnd1]\xB3[Home on BGnd1] <city>[Border on BGnd1]\xB3[Call on BGnd1]
// <first call> [Border on BGnd1]\xB3[Call on BGnd1] <calls> [Border on
// BGnd1]\xB3[Shadow on BGnd2]\xDB\x1B[K\n".
RowPieces ansi_row_pieces(const ConfigRecord& record) {
  using namespace config;
  std::string border;
  append_colours(border, record, slot_border, slot_bgnd1);
  border += "\xB3";
  std::string lead = "  " + border;
  append_colours(lead, record, slot_user, slot_bgnd1);
  lead += " ";
  std::string after_name = border;
  append_colours(after_name, record, slot_home, slot_bgnd1);
  after_name += " ";
  std::string after_city = border;
  append_colours(after_city, record, slot_call, slot_bgnd1);
  after_city += " ";
  std::string after_first_call = " " + border;
  append_colours(after_first_call, record, slot_call, slot_bgnd1);
  after_first_call += " ";
  std::string tail = " " + border;
  append_colours(tail, record, slot_shadow, slot_bgnd2);
  tail += "\xDB\x1B[K\n";
  // The pieces are matched by position, and all five are strings, so a swapped pair would compile
  // and only show in the output.
  return RowPieces{lead, after_name, after_city, after_first_call, tail};
}

void write_ansi_row(std::string& out,
                    const ConfigRecord& record,
                    const BulletinEntry& entry,
                    gt::UserFileLayout layout) {
  RowFields fields;
  format_row_fields(entry, layout, fields);
  // The pieces depend on the record alone, so they come out the same for every entry of a run.
  append_row(out, ansi_row_pieces(record), fields);
}

void write_ansi_footer(std::string& out, const ConfigRecord& record) {
  using namespace config;
  out += "  ";
  append_colours(out, record, slot_border, slot_bgnd1);
  append_column_rule(out, '\xD4', '\xCF', '\xBE');
  append_colours(out, record, slot_shadow, slot_bgnd2);
  out += "\xDB\x1B[K\n";
  // The shadow under the table keeps the shadow colours just set.
  append_repeated(out, " ", table_geometry.shadow_indent);
  append_repeated(out, "\xDF", table_geometry.shadow_length());
  out += "\x1B[K\n";
  out += "\x1B[K\n";
  // The reset comes after the last erase and line end, so the blank lines keep the bulletin's
  // background and later text starts in default colours.
  out += "\x1B[K\n\x1B[0m";
}

}  // namespace zam::bulletin
