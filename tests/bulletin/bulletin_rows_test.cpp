// Rows, titles and text handling of the two bulletins, against bytes written
// out by hand.  Whole files are compared with the golden files in tests/data
// by run_bulletins_test.cpp.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bulletin/ansi_bulletin.h"
#include "bulletin/ascii_bulletin.h"
#include "bulletin/bulletin_text.h"

namespace zam::bulletin {
namespace {

using enum gt::UserFileLayout;

// One caller and the complete row expected for it. The ascii_bits value '7' draws the column rules
// as |, and '8' draws them as byte B3.
struct RowCase {
  const char* what;
  BulletinEntry entry;
  gt::UserFileLayout layout;
  char ascii_bits;
  std::string expected;
};

TEST(AsciiRow, ColumnsAndConversions) {
  // Name and city are padded to 27 characters but not cut: the 30-character name takes three more
  // columns and moves the rest of its row right by three. Dates are padded on the left to 8, so
  // 3-1-24 gets two extra blanks, and calls to 3, which -32767 simply overruns.
  const RowCase cases[] = {
      // Layout 1 prints the stored date right-aligned in 8.
      {"layout 1, 7-bit",
       {"JOHN VAN DYKE", "Springfield", "03-10-24", 12},
       layout1,
       '7',
       "  | JOHN VAN DYKE              | Springfield                | 03-10-24 |  12 |\n"},
      {"layout 1, short date",
       {"AL", "X", "3-1-24", 5},
       layout1,
       '7',
       "  | AL                         | X                          |   3-1-24 |   5 |\n"},
      {"layout 1, 8-bit",
       {"AL", "X", "3-1-24", 5},
       layout1,
       '8',
       "  \xB3 AL                         \xB3 X                          \xB3   3-1-24 \xB3   5 "
       "\xB3\n"},
      // Layout 2 prints month, day and two-digit year.
      {"layout 2, March",
       {"AL", "X", "20240301", 5},
       layout2,
       '7',
       "  | AL                         | X                          |  3-01-24 |   5 |\n"},
      {"layout 2, October keeps the width",
       {"AL", "X", "20241005", 5},
       layout2,
       '7',
       "  | AL                         | X                          | 10-05-24 |   5 |\n"},
      {"layout 2, 1999 and 2000",
       {"AL", "X", "19991231", 5},
       layout2,
       '8',
       "  \xB3 AL                         \xB3 X                          \xB3 12-31-99 \xB3   5 "
       "\xB3\n"},
      {"layout 2, 2005",
       {"AL", "X", "20050102", 5},
       layout2,
       '7',
       "  | AL                         | X                          |  1-02-05 |   5 |\n"},
      // Long names shift the row; wide and negative counts widen it.
      {"30-character name",
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "X", "3-1-24", 1},
       layout1,
       '7',
       "  | ABCDEFGHIJKLMNOPQRSTUVWXYZ1234| X                          |   3-1-24 |   1 |\n"},
      {"four-digit calls",
       {"AL", "X", "3-1-24", 1234},
       layout1,
       '7',
       "  | AL                         | X                          |   3-1-24 | 1234 |\n"},
      {"negative calls",
       {"AL", "X", "3-1-24", -32767},
       layout1,
       '7',
       "  | AL                         | X                          |   3-1-24 | -32767 |\n"},
      // Caller text: control bytes and DEL become '?', CP437 letters stay.
      {"escape in name",
       {"A\x1B[2J",
        "\x7F"
        "C\x90ty",
        "3\x07"
        "1-24",
        0},
       layout1,
       '7',
       "  | A?[2J                      | ?C\x90ty                      |   3?1-24 |   0 |\n"},
  };
  for (const RowCase& c : cases) {
    std::string out;
    write_ascii_row(out, c.entry, c.layout, c.ascii_bits);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

TEST(AnsiRow, ColoursAroundEachColumn) {
  config::ConfigRecord record;  // default colours
  std::string out;
  // The escape byte in the city must come out as ?, so that the sequences in the row are those of
  // the row itself and caller text cannot change colours or move the cursor. The count -3 is
  // padded to three characters like any other.
  write_ansi_row(out, record, {"AL", "X\x1B", "20241105", -3}, layout2);
  EXPECT_EQ(out,
            "  \x1B[0;30;47m\xB3\x1B[1;37;47m AL                         \x1B[0;30;47m\xB3"
            "\x1B[0;30;47m X?                         \x1B[0;30;47m\xB3\x1B[1;34;47m 11-05-24 "
            "\x1B[0;30;47m\xB3\x1B[1;34;47m  -3 \x1B[0;30;47m\xB3\x1B[0;30;46m\xDB\x1B[K\n");
}

// Values outside the tables come only from trailers written by other tools;
// they are masked into the tables, never read past them.
TEST(AnsiRow, SlotsOutsideTheTablesAreMasked) {
  config::ConfigRecord in_range;
  in_range.colours[config::slot_shadow] = 8;
  in_range.colours[config::slot_bgnd2] = 3;
  config::ConfigRecord outside = in_range;
  // The low four bits of 24 are 8, and the low three bits of -5 are 3, so this record must give
  // the same footer as in_range.
  outside.colours[config::slot_shadow] = 24;
  outside.colours[config::slot_bgnd2] = -5;
  std::string expected;
  std::string got;
  write_ansi_footer(expected, in_range);
  write_ansi_footer(got, outside);
  EXPECT_EQ(got, expected);
  // Two footers could be equal and both wrong, so the colours are pinned too: PC colour 8 becomes
  // 1;30 (bright black) and background 3 becomes 46 (cyan).
  EXPECT_NE(got.find("\x1B[1;30;46m\xDB"), std::string::npos);
}

TEST(TitleLine, LengthAndIndent) {
  struct Case {
    std::string bbs_name;
    std::int16_t include_days;
    int length;
    int indent;
  };
  // The fixed words and blanks take 36 characters, so "Unknown BBS" with 30 days gives 36 + 11 + 2
  // = 49. The indent is half of what is left of 75, rounded down: (75 - 49) / 2 = 13. At 74 and 75
  // characters nothing is left to share out.
  const Case cases[] = {
      {"Unknown BBS", 30, 49, 13},
      {"", 0, 37, 19},
      {std::string(35, 'N'), 100, 74, 0},
      {std::string(36, 'N'), -99, 75, 0},
  };
  for (const Case& c : cases) {
    config::ConfigRecord record;
    config::set_field_text(record.bbs_name, c.bbs_name);
    record.include_days = c.include_days;
    const TitleLine title = make_title_line(record);
    EXPECT_EQ(title.text.size(), static_cast<std::size_t>(c.length)) << title.text;
    EXPECT_EQ(title.indent, c.indent) << title.text;
  }
  config::ConfigRecord record;
  config::set_field_text(record.bbs_name, "The Board");
  record.include_days = -5;
  EXPECT_EQ(make_title_line(record).text, "New Users Joining The Board In The Past -5 Days");
}

// The attribute has the compiler check the arguments against the format. It stands on a separate
// declaration because GCC does not accept it in this position on a definition.
std::string printf_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char* format, ...) {
  // vsnprintf would cut longer text, but the longest pieces formatted here are 30-character names,
  // so the expected text is whole.
  char text[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The short columns are made without printf, and must be what printf makes:
// every count, every year a layout-2 text can hold with the months and days
// at their edges, unreadable dates, and layout-1 texts of every length (whose
// "%+8s" prints as "%8s": the plus flag does nothing to text).
TEST(BulletinText, ShortColumnsAreWhatPrintfGives) {
  // Reused for every value, so characters left over from a longer earlier one would show up as a
  // mismatch.
  RowFields fields;
  // The counter is an int because a 16-bit one could never pass 32767 and end the loop.
  for (int calls = -32768; calls <= 32767; ++calls) {
    format_row_fields({"N", "C", "20240101", static_cast<std::int16_t>(calls)}, layout2, fields);
    ASSERT_EQ(fields.calls.view(), printf_text("%3d", calls));
  }
  // Texts that are not proper dates: letters or blanks among the digits, month 13, too short,
  // empty, and all zeros.
  std::vector<std::string> stored_dates = {"2024XX01", "20241301", "",         "2024",
                                           "2024 3 1", " 2024101", "00000000", "99991299"};
  for (int year = 0; year <= 9999; ++year) {
    for (const int month : {1, 9, 10, 12}) {
      for (const int day : {0, 1, 9, 10, 31, 99}) {
        stored_dates.push_back(printf_text("%04d%02d%02d", year, month, day));
      }
    }
  }
  for (const std::string& stored : stored_dates) {
    format_row_fields({"N", "C", stored, 0}, layout2, fields);
    // The expected text starts from the same parsed date, so this loop checks how the numbers are
    // laid out and not how the stored text is read.
    const PrintedDate date = printed_date(stored);
    ASSERT_EQ(fields.first_call.view(),
              printf_text("%2d-%02d-%02d", date.month, date.day, date.year))
        << stored;
  }
  // Bytes are replaced before the padding: the escape sequence becomes ?[2J, four characters, and
  // gets four blanks in front. The last text fills all eight columns.
  for (const std::string stored : {"", "1", "3-1-24", "03-10-24", "\x1B[2J", "12\x7F-31-9"}) {
    format_row_fields({"N", "C", stored, 0}, layout1, fields);
    ASSERT_EQ(fields.first_call.view(), printf_text("%8s", caller_text(stored).c_str())) << stored;
  }
}

// Rows of every name and city length, with control bytes, wide counts and
// dates that print wider than their column, against the row that printf
// makes of the same pieces.
TEST(BulletinText, RowsAreWhatPrintfGives) {
  // A fixed seed gives the same rows on every run, so the index printed with a failure is enough
  // to find the row again.
  std::mt19937 random(1234);
  const auto text_of_length = [&random](std::size_t length) {
    static const char bytes[] = "AZaz09 ,.\x01\x1B\x7F\x80\xFF";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      // The - 1 leaves out the literal's closing zero, so no zero byte is drawn here;
      // DosTextAndCallerText covers that one.
      text += bytes[random() % (sizeof bytes - 1)];
    }
    return text;
  };
  const char* const layout2_dates[] = {"20241105", "20240301", "18501231", "21501231", "2024XX01"};
  const char* const layout1_dates[] = {"03-10-24", "3-1-24", "", "\x07"};
  config::ConfigRecord record;
  const RowPieces pieces[] = {ascii_row_pieces('7'), ascii_row_pieces('8'), ansi_row_pieces(record),
                              dos_row_pieces(ansi_row_pieces(record))};
  for (int i = 0; i < 4000; ++i) {
    const gt::UserFileLayout layout = i % 2 == 0 ? layout2 : layout1;
    BulletinEntry entry;
    // Lengths run from 0 to 30, past the 27-character column, so some rows are shifted by their
    // name, their city or both.
    entry.name = text_of_length(random() % 31);
    entry.city = text_of_length(random() % 31);
    entry.first_call = layout == layout2 ? layout2_dates[random() % std::size(layout2_dates)]
                                         : layout1_dates[random() % std::size(layout1_dates)];
    // Half of the counts keep the low 16 bits of a random number and so may be negative or five
    // digits long; the others stay from 0 to 1199, around the three-character width.
    entry.calls = static_cast<std::int16_t>(random() % 2 == 0 ? random() : random() % 1200);
    std::string first_call;
    if (layout == layout2) {
      const PrintedDate date = printed_date(entry.first_call);
      first_call = printf_text("%2d-%02d-%02d", date.month, date.day, date.year);
    } else {
      first_call = printf_text("%8s", caller_text(entry.first_call).c_str());
    }
    const RowPieces& p = pieces[i % std::size(pieces)];
    // Built by printf from the same pieces and in the same order as append_row must use. Padding
    // the cleaned text is sound because caller_text swaps one byte for one byte and keeps the
    // length.
    const std::string expected =
        p.lead + printf_text("%-27s", caller_text(entry.name).c_str()) + p.after_name +
        printf_text("%-27s", caller_text(entry.city).c_str()) + p.after_city + first_call +
        p.after_first_call + printf_text("%3d", entry.calls) + p.tail;
    RowFields fields;
    format_row_fields(entry, layout, fields);
    // Starts with text so that a row which replaced the string, instead of being added to it,
    // would fail.
    std::string out = "before ";
    append_row(out, p, fields);
    ASSERT_EQ(out, "before " + expected) << i;
  }
}

TEST(BulletinText, DosTextAndCallerText) {
  // Each line feed gets its own carriage return, even where one already stands before it, so \r\n
  // becomes \r\r\n.
  EXPECT_EQ(dos_text("a\nb\r\n\n"), "a\r\nb\r\r\n\r\n");
  EXPECT_EQ(dos_text("\x1B[0m"), "\x1B[0m");
  // The length is given because the text starts with a zero byte, at which a plain literal would
  // end. 1F and 7F are replaced while their neighbours, blank and 7E, stay, and so do bytes from
  // 80 up, which are CP437 characters.
  EXPECT_EQ(caller_text(std::string("\x00\x01\x1F \x7E\x7F\x80\xFF", 8)), "??? ~?\x80\xFF");
}

}  // namespace
}  // namespace zam::bulletin
