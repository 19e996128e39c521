#include "bulletin/bulletin_text.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bulletin/days_since.h"

namespace zam::bulletin {

namespace {

// The byte a caller's text shows in a bulletin (see caller_text).
char safe_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F ? '?' : c;
}

void replace_control_bytes(std::string& text) {
  for (char& c : text) {
    c = safe_byte(c);
  }
}

// caller_text of text, padded with blanks to width on the right (left) or on
// the left: "%-27s", and "%8s" for the DOS "%+8s" (the plus flag does nothing
// to text).  Longer texts are kept whole.  One pass into the field's storage.
void set_caller_text(std::string& field, std::string_view text, std::size_t width, bool left) {
  const std::size_t pad = text.size() < width ? width - text.size() : 0;
  field.resize(text.size() + pad);
  char* out = field.data();
  if (!left) {
    std::memset(out, ' ', pad);
    out += pad;
  }
  for (const char c : text) {
    *out++ = safe_byte(c);
  }
  if (left) {
    std::memset(out, ' ', pad);
  }
}

// Texts that snprintf made, remembered under a key that decides them: the
// rows of a run print the same few dates and call counts thousands of times,
// and snprintf costs more than all the rest of a row.  Direct-mapped: a key
// whose slot holds another is formatted afresh.  Every text still comes from
// snprintf, so the bytes are printf's.  Keys below 2^slot_bits each have a
// slot of their own; larger ones are spread by a hash.
template <int slot_bits, std::size_t text_bytes>
class RememberedTexts {
 public:
  // format(buffer, size) is snprintf's call for the key.
  template <typename Format>
  std::string_view text(std::uint64_t key, const Format& format) {
    constexpr std::uint64_t slot_mask = (std::uint64_t{1} << slot_bits) - 1;
    const std::uint64_t index =
        key <= slot_mask ? key : (key * 0x9E3779B97F4A7C15u) >> (64 - slot_bits);
    Slot& slot = slots_[index];
    if (!slot.used || slot.key != key) {
      const int length = format(slot.text, sizeof slot.text);
      const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
      slot.size = static_cast<std::uint8_t>(n < sizeof slot.text ? n : sizeof slot.text - 1);
      slot.key = key;
      slot.used = true;
    }
    return std::string_view(slot.text, slot.size);
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    bool used = false;
    std::uint8_t size = 0;
    char text[text_bytes] = {};
  };
  std::array<Slot, std::size_t{1} << slot_bits> slots_{};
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

void append_all(std::string& out, std::initializer_list<std::string_view> pieces) {
  std::size_t total = 0;
  for (const std::string_view piece : pieces) {
    total += piece.size();
  }
  std::size_t at = out.size();
  out.resize(at + total);
  for (const std::string_view piece : pieces) {
    std::memcpy(out.data() + at, piece.data(), piece.size());
    at += piece.size();
  }
}

void append_column_rule(std::string& out, char left, char tee, char right) {
  out += left;
  append_repeated(out, "\xCD", 28);
  out += tee;
  append_repeated(out, "\xCD", 28);
  out += tee;
  append_repeated(out, "\xCD", 10);
  out += tee;
  append_repeated(out, "\xCD", 5);
  out += right;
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
  const std::optional<FirstCallDate> date =
      read_first_call(first_call, gt::UserFileLayout::layout2);
  if (!date) {
    return PrintedDate{};
  }
  int year = date->year - 1900;
  if (year > 99) {
    year -= 100;
  }
  return PrintedDate{date->month, date->day, year};
}

void append_row(std::string& out, const RowPieces& pieces, const RowFields& fields) {
  append_all(out, {pieces.lead, fields.name, pieces.after_name, fields.city, pieces.after_city,
                   fields.first_call, pieces.after_first_call, fields.calls, pieces.tail});
}

RowPieces dos_row_pieces(const RowPieces& pieces) {
  return RowPieces{dos_text(pieces.lead), dos_text(pieces.after_name), dos_text(pieces.after_city),
                   dos_text(pieces.after_first_call), dos_text(pieces.tail)};
}

void format_row_fields(const BulletinEntry& entry, gt::UserFileLayout layout, RowFields& fields) {
  // Dates: the days of a run's few months.  Calls: every count below 4096
  // has its own slot; an int16 takes at most six characters.  One set for
  // each thread, as the two bulletins are written at once.
  static thread_local RememberedTexts<8, 48> dates;
  static thread_local RememberedTexts<12, 8> calls;
  set_caller_text(fields.name, entry.name, 27, true);
  set_caller_text(fields.city, entry.city, 27, true);
  if (layout == gt::UserFileLayout::layout2) {
    const PrintedDate date = printed_date(entry.first_call);
    // The month is 0 to 12 and the day 0 to 99, so the key holds all three.
    const std::uint64_t key = (std::uint64_t{static_cast<std::uint16_t>(date.month)} << 48) |
                              (std::uint64_t{static_cast<std::uint16_t>(date.day)} << 32) |
                              std::uint64_t{static_cast<std::uint32_t>(date.year)};
    fields.first_call.assign(dates.text(key, [&date](char* buffer, std::size_t size) {
      return std::snprintf(buffer, size, "%2d-%02d-%02d", date.month, date.day, date.year);
    }));
  } else {
    set_caller_text(fields.first_call, entry.first_call, 8, false);
  }
  const std::int16_t count = entry.calls;
  fields.calls.assign(
      calls.text(static_cast<std::uint16_t>(count), [count](char* buffer, std::size_t size) {
        return std::snprintf(buffer, size, "%3d", count);
      }));
}

}  // namespace zam::bulletin
