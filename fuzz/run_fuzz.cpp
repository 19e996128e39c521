// A whole bulletin run with renditions, inside the process: a user file of
// fuzzed bytes on drive C:, fuzzed settings, outputs picked from paths that
// work, clash or cannot be written, the clock pinned, the console in memory
// and the outputs in the in-memory file layer.  The bulletins must be what
// the one-at-a-time selection, the sort and the row writers make, the
// renditions what their functions make of those bulletins and that list, and
// every output asked for must be written or named among the not written in
// the run's summary, never lost without a word.  Some inputs run on the
// disk instead, through the system's own writers, to the same answers.
#include <fcntl.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/ansi_bulletin.h"
#include "bulletin/ascii_bulletin.h"
#include "bulletin/bulletin_text.h"
#include "bulletin/days_since.h"
#include "bulletin/renditions/ansi_interpreter.h"
#include "bulletin/renditions/html_rendition.h"
#include "bulletin/renditions/json_rendition.h"
#include "bulletin/renditions/list_facts.h"
#include "bulletin/renditions/utf8_rendition.h"
#include "bulletin/run_bulletins.h"
#include "bulletin/selection.h"
#include "bulletin/user_scan.h"
#include "bulletin/user_sort.h"
#include "captured_output.h"
#include "config/config_record.h"
#include "fake_clock.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "gt/gt_home.h"
#include "gt/user_file.h"
#include "memory_console.h"
#include "memory_file_layer.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless_backend.h"
#include "platform/process/environment.h"
#include "scratch_dir.h"

namespace {

using namespace zam;

// Drive C: with GT's folder, the bulletins' folder and the web folder.
const std::string& drive_c() {
  static const std::string dir = [] {
    const std::string c = fuzz::scratch_dir() + "/C";
    for (const char* sub : {"/GT", "/BBS", "/WEB"}) {
      std::filesystem::create_directories(c + sub);
    }
    std::ofstream(c + "/GT/GT.CNF").put('\n');
    platform::set_env("ZAM_DRIVE_C", c);
    platform::set_env("GTPATH", "C:\\GT");
    gt::locate_gt_home();
    return c;
  }();
  return dir;
}

// An output's place: the DOS path the settings or the command line name,
// and the host file it maps to (empty when it names no file that can be).
struct Place {
  std::string dos;
  std::string host;
};

// The places an output may be sent to: its own, one that another output
// may name too, a folder that does not exist, a drive that maps nowhere,
// and a host path.  (The file layer holds regular files only, so a folder
// as the target is the disk's test, not this one's.)
Place pick_place(std::uint8_t choice, const char* own_name) {
  const std::string own = own_name;
  switch (choice % 8) {
    case 0:
    case 1:
    case 2:
    case 3:
      return {"C:\\WEB\\" + own, drive_c() + "/WEB/" + own};
    case 4:
      return {"C:\\BBS\\SHARED.TXT", drive_c() + "/BBS/SHARED.TXT"};
    case 5:
      return {"C:\\GONE\\" + own, ""};
    case 6:
      return {"Q:\\" + own, ""};
    default:
      return {drive_c() + "/WEB/host-" + own, drive_c() + "/WEB/host-" + own};
  }
}

// The summary line that the run ends with on standard error.
std::string summary_of(const std::string& err) {
  const std::string mark = "exit code ";
  const std::size_t at = err.rfind(mark);
  FUZZ_CHECK(at != std::string::npos, "the run ends with its summary");
  const std::size_t colon = err.find(": ", at);
  const std::size_t end = err.find('\n', at);
  FUZZ_CHECK(colon != std::string::npos && colon < end, "the summary follows the exit code");
  return err.substr(colon + 2, end - colon - 2);
}

// Keys for a screen without a terminal: none.
int no_input() {
  static const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  return fd;
}

struct Expected {
  std::string ascii;  // DOS text
  std::string ansi;
  bulletin::ListFacts facts;
  long users = 0;
};

// The bulletins as the one-at-a-time reader, the selection, the sort and
// the row writers make them.
Expected expected_run(const config::ConfigRecord& record,
                      gt::UserFileLayout layout,
                      const std::string& file,
                      const bulletin::DateRule& dates) {
  struct Source {
    const std::string* bytes;
    long pos;
  } source{&file, 0};
  const auto read = [](void* context, void* buffer, long size) -> long {
    auto* s = static_cast<Source*>(context);
    const long n = std::min(size, static_cast<long>(s->bytes->size()) - s->pos);
    std::memcpy(buffer, s->bytes->data() + s->pos, static_cast<std::size_t>(n));
    s->pos += n;
    return n;
  };
  gt::UserFileReader reader(layout, read, &source);
  const bulletin::UserList list = bulletin::select_new_users(
      [&](gt::UserRecord& r) { return reader.next(r); },
      bulletin::selection_settings(record, dates), [](std::string_view) {});
  const int order = record.sort_order - '0';
  const std::vector<std::size_t> positions = bulletin::sorted_positions(list, order, dates);
  bulletin::UserList sorted = list;
  bulletin::sort_user_list(sorted, order, dates);

  Expected out;
  const bulletin::TitleLine title = bulletin::make_title_line(record);
  std::string ascii;
  std::string ansi;
  bulletin::write_ascii_header(ascii, record, title);
  bulletin::write_ansi_header(ansi, record, title);
  for (const bulletin::BulletinEntry& e : sorted) {
    bulletin::write_ascii_row(ascii, e, layout, record.ascii_bits);
    bulletin::write_ansi_row(ansi, record, e, layout);
  }
  bulletin::write_ascii_footer(ascii, record.ascii_bits);
  bulletin::write_ansi_footer(ansi, record);
  out.ascii = bulletin::dos_text(ascii);
  out.ansi = bulletin::dos_text(ansi);
  out.facts = bulletin::list_facts(record, list, positions, dates);
  out.users = static_cast<long>(list.size());
  return out;
}

struct Output {
  const char* what;
  Place place;
  std::string expected;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::uint8_t flags = in.u8();
  const gt::UserFileLayout layout =
      (flags & 1) != 0 ? gt::UserFileLayout::layout2 : gt::UserFileLayout::layout1;
  const std::string record_bytes = in.bytes(config::record_size);
  if (record_bytes.size() < config::record_size) {
    return 0;
  }
  config::ConfigRecord record =
      config::parse(reinterpret_cast<const std::uint8_t*>(record_bytes.data()));
  record.gt_version = layout == gt::UserFileLayout::layout2 ? '2' : '1';
  const platform::LocalDate today{70 + in.u8() % 120, in.u8() % 12, 1 + in.u8() % 31};
  const std::uint8_t ascii_choice = in.u8();
  const std::uint8_t ansi_choice = in.u8();
  const std::uint8_t rendition_choices[4] = {in.u8(), in.u8(), in.u8(), in.u8()};
  const std::uint8_t asked = in.u8();
  const std::uint8_t scan_choice = in.u8();
  const std::string file = in.rest();

  // The bulletins' paths: NONE now and then, as a sysop sets one, and
  // never a host path, which is longer than the settings hold.
  const auto bulletin_place = [](std::uint8_t choice, const char* name) {
    return (choice & 0x10) != 0 ? Place{"NONE", ""}
                                : pick_place(choice % 8 == 7 ? 0 : choice, name);
  };
  const Place ascii_place = bulletin_place(ascii_choice, "NEW.ASC");
  const Place ansi_place = bulletin_place(ansi_choice, "NEW.ANS");
  config::set_field_text(record.ascii_path, ascii_place.dos);
  config::set_field_text(record.ansi_path, ansi_place.dos);
  const std::string c = drive_c();
  {
    std::ofstream out(
        c + (layout == gt::UserFileLayout::layout2 ? "/GT/_USER.CTL" : "/GT/USER.CTL"),
        std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    FUZZ_CHECK(out.good(), "writing the user file");
  }

  // The clock: pinned to the input's day, or now and then the system's own.
  std::optional<test::FakeClock> clock;
  if ((scan_choice & 0x80) == 0) {
    clock.emplace(today);
  }
  // GT's home as a sysop may write GTPATH: every form names the same folder.
  static const std::string gt_paths[] = {"C:\\GT", "c:\\gt\\", drive_c() + "/GT", "C:/GT/"};
  platform::set_env("GTPATH", gt_paths[(scan_choice >> 5) & 3]);
  gt::locate_gt_home();
  const bulletin::DateRule dates = bulletin::date_rule_for_today(layout);
  const Expected want = expected_run(record, layout, file, dates);

  bulletin::RunRequest request;
  request.quiet = (flags & 2) != 0;
  request.dry_run = (flags & 0x1C) == 0x1C;
  std::vector<Output> outputs;
  if (!config::is_none(ascii_place.dos)) {
    outputs.push_back({"ASCII bulletin", ascii_place, want.ascii});
  }
  if (!config::is_none(ansi_place.dos)) {
    outputs.push_back({"ANSI bulletin", ansi_place, want.ansi});
  }
  const std::string page =
      bulletin::html_rendition(bulletin::interpret_ansi(want.ansi), want.facts);
  struct Asked {
    std::string* path;
    const char* name;
    const char* what;
    std::string expected;
  };
  const Asked renditions[] = {
      {&request.renditions.utf8, "NEW.UTF", "UTF-8 bulletin", bulletin::utf8_rendition(want.ansi)},
      {&request.renditions.utf8_ascii, "NEW.U8A", "UTF-8 ASCII bulletin",
       bulletin::utf8_rendition(want.ascii)},
      {&request.renditions.html, "NEW.HTML", "web page", page},
      {&request.renditions.json, "NEW.JSON", "JSON", bulletin::json_rendition(want.facts)},
  };
  for (int i = 0; i < 4; ++i) {
    if ((asked & (1 << i)) != 0) {
      const Place place = pick_place(rendition_choices[i], renditions[i].name);
      *renditions[i].path = place.dos;
      outputs.push_back({renditions[i].what, place, renditions[i].expected});
    }
  }
  bulletin::ScanOptions scan;
  scan.readers = 1 + (scan_choice & 3);
  scan.range_records = 1 + (scan_choice >> 2) % 16;

  // Now and then on the disk itself (a folder in memory where there is
  // one), through the system's own writers, with nothing left from the
  // input before.
  const bool on_disk = (flags & 0x20) != 0;
  const std::string old_output = "last night's output\r\n";
  std::optional<test::MemoryFileLayer> layer;
  if (on_disk) {
    for (const char* sub : {"/BBS", "/WEB"}) {
      for (const auto& entry : std::filesystem::directory_iterator(c + sub)) {
        std::filesystem::remove_all(entry.path());
      }
    }
    // Outputs that are there already, some with a second name (which a
    // rewrite in place keeps): a run replaces them whole or leaves them.
    if ((flags & 0x40) != 0) {
      for (const Output& o : outputs) {
        if (!o.place.host.empty()) {
          std::ofstream(o.place.host, std::ios::binary) << old_output;
          if ((flags & 0x80) != 0) {
            std::error_code ec;
            std::filesystem::create_hard_link(o.place.host, o.place.host + ".LNK", ec);
          }
        }
      }
    }
  } else {
    layer.emplace();
  }
  const auto read_output = [&](const std::string& path) -> std::optional<std::string> {
    if (!on_disk) {
      return layer->read(path);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  config::live_config() = record;
  // The screen in memory, or now and then the one a run without a
  // terminal has, which writes its final screen to standard output.
  const bool headless = (ascii_choice & 0x20) != 0;
  test::use_memory_backend();
  // What a quiet run before this one turned off, in what is one process.
  platform::set_final_screen_written(true);
  int code = -1;
  const fuzz::Captured output = fuzz::captured([&] {
    try {
      if (headless) {
        platform::install_backend(std::make_unique<platform::HeadlessBackend>(no_input(), 1));
      }
      bulletin::run_bulletins(layout, request, scan);
    } catch (const test::ProcessEnded& ended) {
      code = ended.code;
    }
  });
  FUZZ_CHECK(code >= 0, "the run ends the process");
  if (headless) {
    FUZZ_CHECK(output.out.empty() == request.quiet,
               "without a terminal the final screen goes to standard output, unless quiet");
  }
  const std::string summary = summary_of(output.err);
  const std::size_t not_written_at = summary.find("not written: ");
  const std::string written_part = summary.substr(0, not_written_at);
  const std::string not_written_part =
      not_written_at == std::string::npos ? "" : summary.substr(not_written_at);

  if (summary.find(" listed; ") != std::string::npos) {
    FUZZ_CHECK(
        summary.find(std::to_string(want.users) + (want.users == 1 ? " user " : " users ")) == 0,
        "the summary counts the users that the selection lists");
  }
  // Where the run writes the JSON as a file in the page's own folder, the
  // page links to it by its name.
  const auto folder = [](const std::string& path) { return path.substr(0, path.rfind('/') + 1); };
  const auto written = [&](const Output& o) {
    int sharing = 0;
    for (const Output& other : outputs) {
      sharing += other.place.dos == o.place.dos ? 1 : 0;
    }
    return sharing == 1 && !o.place.host.empty() &&
           written_part.find(o.place.dos) != std::string::npos &&
           not_written_part.find(o.place.dos) == std::string::npos;
  };
  const Output* page_output = nullptr;
  const Output* json_output = nullptr;
  for (const Output& o : outputs) {
    page_output = std::string_view(o.what) == "web page" ? &o : page_output;
    json_output = std::string_view(o.what) == "JSON" ? &o : json_output;
  }
  std::string linked_page;
  if (page_output != nullptr && json_output != nullptr && !request.dry_run &&
      written(*json_output) && folder(page_output->place.host) == folder(json_output->place.host)) {
    bulletin::ListFacts facts = want.facts;
    facts.json_name = json_output->place.host.substr(folder(json_output->place.host).size());
    linked_page = bulletin::html_rendition(bulletin::interpret_ansi(want.ansi), facts);
  }
  for (const Output& o : outputs) {
    int sharing = 0;
    for (const Output& other : outputs) {
      sharing += other.place.dos == o.place.dos ? 1 : 0;
    }
    const std::optional<std::string> got =
        o.place.host.empty() ? std::nullopt : read_output(o.place.host);
    const bool named_written = written_part.find(o.place.dos) != std::string::npos;
    const bool named_not_written = not_written_part.find(o.place.dos) != std::string::npos ||
                                   (not_written_part.find("names the ASCII") != std::string::npos &&
                                    std::string_view(o.what) == "ANSI bulletin");
    if (!named_written && !named_not_written) {
      std::fprintf(stderr, "%s %s is not in the summary: %s\n", o.what, o.place.dos.c_str(),
                   summary.c_str());
      FUZZ_CHECK(false, "every output asked for is written or named as not written");
    }
    if (request.dry_run) {
      FUZZ_CHECK(!got || *got == old_output, "a dry run writes no file");
      continue;
    }
    // The page and the JSON name the second they were made at, which the
    // system's clock moves on from between this target's making and the
    // run's.
    const bool timed = std::string_view(o.what) == "web page" || std::string_view(o.what) == "JSON";
    if (sharing == 1 && named_written && !named_not_written && (clock || !timed)) {
      const std::string& expected =
          &o == page_output && !linked_page.empty() ? linked_page : o.expected;
      if (!got || *got != expected) {
        std::fprintf(stderr, "%s %s: %s (%zu bytes, %zu expected)\n", o.what, o.place.dos.c_str(),
                     got ? "differs" : "missing", got ? got->size() : 0, expected.size());
        FUZZ_CHECK(false, "a written output holds what its writer makes of the list");
      }
    }
    if (sharing == 1 && named_not_written && !named_written) {
      FUZZ_CHECK(!got || *got == old_output, "an output named as not written is left as it was");
    }
    if (on_disk && (flags & 0xC0) == 0xC0 && !o.place.host.empty() && sharing == 1) {
      const std::optional<std::string> other = read_output(o.place.host + ".LNK");
      FUZZ_CHECK(other && (*other == old_output || (got && *other == *got)),
                 "a second name holds the old output or the new one, whole");
    }
  }
  return 0;
}
