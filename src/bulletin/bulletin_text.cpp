#include "bulletin/bulletin_text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "bulletin/days_since.h"

namespace zam::bulletin {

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
  for (char& c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      c = '?';
    }
  }
  return safe;
}

std::string dos_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') {
      out.push_back('\r');
    }
    out.push_back(c);
  }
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

}  // namespace zam::bulletin
