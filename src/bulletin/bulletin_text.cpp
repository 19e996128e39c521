#include "bulletin/bulletin_text.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bulletin/days_since.h"

namespace zam::bulletin {

namespace {

void replace_control_bytes(std::string& text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      c = '?';
    }
  }
}

// "%-27s" and "%8s" (the DOS "%+8s": the plus flag does nothing to text).
void set_left_aligned(std::string& field, std::string_view text, std::size_t width) {
  field.assign(text);
  if (field.size() < width) {
    field.append(width - field.size(), ' ');
  }
}

void set_right_aligned(std::string& field, std::string_view text, std::size_t width) {
  field.clear();
  if (text.size() < width) {
    field.append(width - text.size(), ' ');
  }
  field.append(text);
}

void set_caller_text(std::string& field, std::string_view text, std::size_t width, bool left) {
  if (left) {
    set_left_aligned(field, text, width);
  } else {
    set_right_aligned(field, text, width);
  }
  replace_control_bytes(field);
}

// snprintf of one int through one conversion, remembered: the rows of a run
// print the same few months, days, years and call counts thousands of times,
// and snprintf costs more than all the rest of a row.  Direct-mapped: a value
// whose slot holds another is formatted afresh.  Every text still comes from
// snprintf, so the bytes are printf's.
class RememberedFormat {
 public:
  explicit RememberedFormat(const char* format) : format_(format) {}

  std::string_view text(int value) {
    Slot& slot = slots_[static_cast<unsigned>(value) % slot_count];
    if (!slot.used || slot.value != value) {
      const int length = std::snprintf(slot.text, sizeof slot.text, format_, value);
      const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
      slot.size = static_cast<std::uint8_t>(n < sizeof slot.text ? n : sizeof slot.text - 1);
      slot.value = value;
      slot.used = true;
    }
    return std::string_view(slot.text, slot.size);
  }

 private:
  static constexpr std::size_t slot_count = 256;
  struct Slot {
    int value = 0;
    bool used = false;
    std::uint8_t size = 0;
    char text[16] = {};  // an int takes at most 11 characters and a blank
  };
  const char* format_ = nullptr;
  std::array<Slot, slot_count> slots_{};
};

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
  if (static_cast<std::size_t>(needed) < sizeof buffer) {
    out.append(buffer, static_cast<std::size_t>(needed));
    return;
  }
  std::vector<char> large(static_cast<std::size_t>(needed) + 1);
  va_start(args, format);
  std::vsnprintf(large.data(), large.size(), format, args);
  va_end(args);
  out.append(large.data(), static_cast<std::size_t>(needed));
}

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
  out.reserve(text.size() + text.size() / 16);
  append_dos_text(out, text);
  return out;
}

TitleLine make_title_line(const config::ConfigRecord& record) {
  TitleLine title;
  append_format(title.text, "New Users Joining %s In The Past %d Days",
                config::field_text(record.bbs_name).c_str(), record.include_days);
  title.indent = 37 - static_cast<int>(title.text.size()) / 2;
  return title;
}

PrintedDate printed_date(std::string_view first_call) {
  const std::optional<FirstCallDate> date = read_first_call(first_call, 2);
  if (!date) {
    return PrintedDate{};
  }
  int year = date->year - 1900;
  if (year > 99) {
    year -= 100;
  }
  return PrintedDate{date->month, date->day, year};
}

void format_row_fields(const BulletinEntry& entry, int layout, RowFields& fields) {
  // "% 2d-%02d-%02d" is its three conversions one after the other.
  static RememberedFormat month_text("% 2d");
  static RememberedFormat day_or_year_text("%02d");
  static RememberedFormat calls_text("%3d");
  set_caller_text(fields.name, entry.name, 27, true);
  set_caller_text(fields.city, entry.city, 27, true);
  if (layout == 2) {
    const PrintedDate date = printed_date(entry.first_call);
    fields.first_call.assign(month_text.text(date.month));
    fields.first_call += '-';
    fields.first_call.append(day_or_year_text.text(date.day));
    fields.first_call += '-';
    fields.first_call.append(day_or_year_text.text(date.year));
  } else {
    set_caller_text(fields.first_call, entry.first_call, 8, false);
  }
  fields.calls.assign(calls_text.text(entry.calls));
}

}  // namespace zam::bulletin
