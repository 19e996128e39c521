// A whole bulletin run in memory: fuzzed settings, today's date and user-file
// bytes go through the user-file reader, the selection, the sort and both
// bulletin writers.  Besides the sanitizers' checks: the selection keeps only
// whole, bounded entries, the sort only reorders, every row is one line with
// no control byte from a caller's text, and the ANSI rows use no escape
// sequence but the colour pairs and erase-line.  The run's own ways are held
// to the same answers: the user file read in ranges by several threads, mapped
// or copied, selects the same list; the sort's positions are stable and agree
// with the sort; every listed user joined within include_days; and every row
// is what printf makes of its columns, also when put straight into its DOS
// form from the pieces with CR LF.
#include <stdlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "bulletin/ansi_bulletin.h"
#include "bulletin/ascii_bulletin.h"
#include "bulletin/bulletin_text.h"
#include "bulletin/days_since.h"
#include "bulletin/selection.h"
#include "bulletin/user_scan.h"
#include "bulletin/user_sort.h"
#include "config/config_record.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "gt/gt_home.h"
#include "gt/user_file.h"
#include "platform/process/environment.h"
#include "scratch_dir.h"

namespace {

using namespace zam;

struct Source {
  const std::uint8_t* data = nullptr;
  long size = 0;
  long pos = 0;
  long fail_at = -1;  // a read error once this offset is reached
};

long read_source(void* context, void* buffer, long size) {
  auto* s = static_cast<Source*>(context);
  if (s->fail_at >= 0 && s->pos >= s->fail_at) {
    return -1;
  }
  long n = std::min(size, s->size - s->pos);
  if (n > 0) {
    std::memcpy(buffer, s->data + s->pos, static_cast<std::size_t>(n));
    s->pos += n;
  }
  return n;
}

// The folder that drive G: maps to, where the user file is written for the
// run's own reading.
const std::string& board_dir() {
  static const bool mapped = [] {
    zam::platform::set_env("ZAM_DRIVE_G", zam::fuzz::scratch_dir());
    return true;
  }();
  static_cast<void>(mapped);
  return zam::fuzz::scratch_dir();
}

// The list that the run's scan of the file selects, read as options say.
bulletin::UserList scanned_list(gt::UserFileLayout layout,
                                const std::string& file,
                                const bulletin::SelectionSettings& settings,
                                const bulletin::ScanOptions& options) {
  const gt::GtPaths paths{"G:\\", std::nullopt};
  const std::string host =
      board_dir() + "/" + (layout == gt::UserFileLayout::layout2 ? "_USER.CTL" : "USER.CTL");
  {
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    FUZZ_CHECK(out.good(), "writing the user file");
  }
  const gt::OpenUserFileResult opened = gt::open_user_file(paths, layout);
  FUZZ_CHECK(opened.ok, "opening the user file just written");
  return bulletin::scan_user_file(
      layout, settings, 30, [](std::string_view) {}, opened.records, options);
}

// The key that order (1 to 8) sorts by, as a text compared bytewise or a number.
FUZZ_NO_COVERAGE std::tuple<std::string, long> sort_key(const bulletin::BulletinEntry& e,
                                                        int order,
                                                        const bulletin::DateRule& dates) {
  switch (order) {
    case 1:
    case 2:
      return {bulletin::folded_text(bulletin::last_name_key(e.name)), 0};
    case 3:
    case 4:
      return {bulletin::folded_text(e.name), 0};
    case 5:
    case 6:
      return {"", bulletin::days_since(e.first_call, dates).value_or(0)};
    default:
      return {"", e.calls};
  }
}

FUZZ_NO_COVERAGE std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return std::string(text, static_cast<std::size_t>(std::clamp(n, 0, 127)));
}

// A row as printf would put it between the pieces: the reference for the
// writer, which builds its columns without printf.
FUZZ_NO_COVERAGE std::string printf_row(const bulletin::RowPieces& p,
                                        const bulletin::BulletinEntry& e,
                                        gt::UserFileLayout layout) {
  std::string first_call;
  if (layout == gt::UserFileLayout::layout2) {
    const bulletin::PrintedDate date = bulletin::printed_date(e.first_call);
    first_call = printed("%2d-%02d-%02d", date.month, date.day, date.year);
  } else {
    first_call = printed("%8s", bulletin::caller_text(e.first_call).c_str());
  }
  return p.lead + printed("%-27s", bulletin::caller_text(e.name).c_str()) + p.after_name +
         printed("%-27s", bulletin::caller_text(e.city).c_str()) + p.after_city + first_call +
         p.after_first_call + printed("%3d", e.calls) + p.tail;
}

// Every field of an entry, so that sorting by it puts equal entries, and
// only those, side by side.
auto key(const bulletin::BulletinEntry& e) {
  return std::tie(e.name, e.city, e.first_call, e.calls, e.record);
}

bool has_control_byte(const std::string& text) {
  for (unsigned char ch : text) {
    if (ch < 0x20 || ch == 0x7F) {
      return true;
    }
  }
  return false;
}

// One line: text without a line end, then "\n".
bool is_one_line(const std::string& row) {
  return !row.empty() && row.back() == '\n' && row.find('\n') == row.size() - 1;
}

// The text with every erase-line and colour pair ("\x1B[K", "\x1B[1;33;44m")
// taken out; any other escape is left in.
std::string without_ansi_colours(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::string_view rest(text.data() + i, text.size() - i);
    if (rest.substr(0, 3) == "\x1B[K") {
      i += 3;
      continue;
    }
    if (rest.size() >= 10 && rest.substr(0, 2) == "\x1B[" && (rest[2] == '0' || rest[2] == '1') &&
        rest[3] == ';' && rest[4] == '3' && rest[5] >= '0' && rest[5] <= '7' && rest[6] == ';' &&
        rest[7] == '4' && rest[8] >= '0' && rest[8] <= '7' && rest[9] == 'm') {
      i += 10;
      continue;
    }
    out += text[i++];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const gt::UserFileLayout layout =
      (in.u8() & 1) != 0 ? gt::UserFileLayout::layout2 : gt::UserFileLayout::layout1;
  std::string record_bytes = in.bytes(config::record_size);
  if (record_bytes.size() < config::record_size) {
    return 0;
  }
  config::ConfigRecord record =
      config::parse(reinterpret_cast<const std::uint8_t*>(record_bytes.data()));

  bulletin::DateRule dates;
  dates.layout = layout;
  dates.today.years_since_1900 = 70 + in.u8() % 120;
  dates.today.month0 = in.u8() % 12;
  dates.today.day = 1 + in.u8() % 31;
  std::uint8_t fail_byte = in.u8();

  std::string file = in.rest();
  Source source{reinterpret_cast<const std::uint8_t*>(file.data()), static_cast<long>(file.size()),
                0, fail_byte >= 0xF0 ? static_cast<long>(fail_byte - 0xF0) * 300 : -1};
  gt::UserFileReader reader(layout, read_source, &source);

  bulletin::SelectionSettings settings = bulletin::selection_settings(record, dates);
  long examined = 0;
  bulletin::UserList list = bulletin::select_new_users(
      [&](gt::UserRecord& r) { return reader.next(r); }, settings,
      [&](std::string_view name) {
        FUZZ_CHECK(name.size() <= 30, "a shown name holds at most 30 characters");
        ++examined;
      });
  const long record_size = gt::record_size_for(layout);
  const long whole = static_cast<long>(file.size()) / record_size;
  FUZZ_CHECK(examined <= std::max(0L, whole - 1), "only whole records after the first are read");
  FUZZ_CHECK(static_cast<long>(list.size()) <= examined, "only examined records are listed");
  FUZZ_CHECK(bulletin::users_added(list) == static_cast<std::int16_t>(list.size()),
             "the count is the list's length, in 16 bits");
  for (const auto& e : list) {
    FUZZ_CHECK(e.name.size() <= 30 && e.city.size() <= 30 && e.first_call.size() <= 8,
               "entries hold at most 30, 30 and 8 characters");
    const std::optional<std::int16_t> days = bulletin::days_since(e.first_call, dates);
    FUZZ_CHECK(days && *days <= settings.include_days, "every listed user joined lately");
  }

  // The run's reading: ranges of a few records, one to four threads; the
  // fail byte's other values pick the way.
  if (source.fail_at < 0) {
    bulletin::ScanOptions way;
    way.readers = 1 + (fail_byte & 3);
    way.range_records = 1 + (fail_byte >> 3) % 8;
    FUZZ_CHECK(scanned_list(layout, file, settings, way) == list,
               "the run's scan selects the list that one record at a time selects");
  }

  // The sort reorders and does nothing else.
  bulletin::UserList sorted = list;
  int order = record.sort_order - '0';
  bulletin::sort_user_list(sorted, order, dates);
  auto by_key = [](const auto& a, const auto& b) { return key(a) < key(b); };
  bulletin::UserList a = list, b = sorted;
  std::sort(a.begin(), a.end(), by_key);
  std::sort(b.begin(), b.end(), by_key);
  FUZZ_CHECK(a == b, "sorting keeps every entry exactly once");
  if (order < 1 || order > 8) {
    FUZZ_CHECK(sorted == list, "an unknown order leaves the list as built");
  }
  const std::vector<std::size_t> positions = bulletin::sorted_positions(list, order, dates);
  FUZZ_CHECK(positions.size() == list.size(), "a position for every entry");
  for (std::size_t i = 0; i < positions.size(); ++i) {
    FUZZ_CHECK(list[positions[i]] == sorted[i], "the positions give the sorted order");
  }
  if (order >= 1 && order <= 8) {
    for (std::size_t i = 1; i < positions.size() && i < bulletin::max_sorted_entries; ++i) {
      if (sort_key(list[positions[i - 1]], order, dates) ==
          sort_key(list[positions[i]], order, dates)) {
        FUZZ_CHECK(positions[i - 1] < positions[i], "entries with equal keys keep their order");
      }
    }
  }
  if (order == 7 || order == 8) {
    for (std::size_t i = 1; i < sorted.size() && i < bulletin::max_sorted_entries; ++i) {
      FUZZ_CHECK(order == 7 ? sorted[i - 1].calls <= sorted[i].calls
                            : sorted[i - 1].calls >= sorted[i].calls,
                 "ordered by number of calls");
    }
  }

  // Both bulletins, as the run writes them.
  bulletin::TitleLine title = bulletin::make_title_line(record);
  std::string ascii;
  std::string ansi;
  bulletin::write_ascii_header(ascii, record, title);
  bulletin::write_ansi_header(ansi, record, title);
  const bulletin::RowPieces ascii_pieces = bulletin::ascii_row_pieces(record.ascii_bits);
  const bulletin::RowPieces ansi_pieces = bulletin::ansi_row_pieces(record);
  const bulletin::RowPieces ascii_dos_pieces = bulletin::dos_row_pieces(ascii_pieces);
  const bulletin::RowPieces ansi_dos_pieces = bulletin::dos_row_pieces(ansi_pieces);
  bulletin::RowFields fields;
  for (const auto& e : sorted) {
    bulletin::format_row_fields(e, layout, fields);
    std::string row;
    bulletin::write_ascii_row(row, e, layout, record.ascii_bits);
    FUZZ_CHECK(row == printf_row(ascii_pieces, e, layout), "an ASCII row is what printf gives");
    std::string from_pieces;
    bulletin::append_row(from_pieces, ascii_dos_pieces, fields);
    FUZZ_CHECK(from_pieces == bulletin::dos_text(row), "so is its DOS text");
    FUZZ_CHECK(is_one_line(row), "an ASCII row is one line");
    FUZZ_CHECK(!has_control_byte(row.substr(0, row.size() - 1)),
               "an ASCII row holds no control byte");
    ascii += row;
    row.clear();
    bulletin::write_ansi_row(row, record, e, layout);
    FUZZ_CHECK(row == printf_row(ansi_pieces, e, layout), "an ANSI row is what printf gives");
    from_pieces.clear();
    bulletin::append_row(from_pieces, ansi_dos_pieces, fields);
    FUZZ_CHECK(from_pieces == bulletin::dos_text(row), "so is its DOS text");
    FUZZ_CHECK(is_one_line(row), "an ANSI row is one line");
    std::string plain = without_ansi_colours(row.substr(0, row.size() - 1));
    FUZZ_CHECK(!has_control_byte(plain), "an ANSI row's only escapes are colours and erase-line");
    ansi += row;
  }
  bulletin::write_ascii_footer(ascii, record.ascii_bits);
  bulletin::write_ansi_footer(ansi, record);

  std::string dos = bulletin::dos_text(ascii);
  auto newlines = static_cast<std::size_t>(std::count(ascii.begin(), ascii.end(), '\n'));
  FUZZ_CHECK(dos.size() == ascii.size() + newlines, "DOS text adds one CR per line feed");
  return 0;
}
