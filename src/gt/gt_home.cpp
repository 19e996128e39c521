#include "gt/gt_home.h"

#include <cstdio>
#include <functional>
#include <utility>

#include "platform/backend/backend.h"
#include "platform/backend/end_process.h"
#include "platform/console/ascii.h"
#include "platform/console/console.h"
#include "platform/console/control_escapes.h"
#include "platform/console/cp437.h"
#include "platform/files/dos_path.h"
#include "platform/files/text_reader.h"
#include "platform/process/environment.h"
#include "platform/process/exit_codes.h"

namespace zam::gt {
namespace {

// GT.CNF is read in pieces of at most 78 characters, as an fgets into an
// 80-byte buffer reads it: a longer line arrives in pieces, each tested on its
// own.
constexpr std::size_t gt_cnf_chunk_chars = 78;
constexpr int red = 4;

GtPaths& paths() {
  static GtPaths the_paths;
  return the_paths;
}

}  // namespace

const GtPaths& gt_paths() {
  return paths();
}

std::string make_gt_home(std::string_view gtpath) {
  std::string home(gtpath);
  if (!platform::analyse_dos_path(gtpath).drive) {
    // A host path is the sysop's own, and messages show it as typed.
    const bool slashes =
        home.find('/') != std::string::npos && home.find('\\') == std::string::npos;
    if (home.empty() || (home.back() != '\\' && home.back() != '/')) {
      home.push_back(slashes ? '/' : '\\');
    }
    return home;
  }
  if (home.back() != '\\') {
    home.push_back('\\');
  }
  return platform::ascii_upper(home);
}

std::string gt_cnf_path(std::string_view gt_home) {
  return std::string(gt_home) + "GT.CNF";
}

bool is_lan_key_chunk(std::string_view chunk) {
  return platform::starts_with_word(chunk, "LR=");
}

std::optional<std::string> lan_path_from_key_chunk(std::string_view chunk) {
  if (!is_lan_key_chunk(chunk)) {
    return std::nullopt;
  }
  std::string_view rest = chunk.substr(3);
  const std::size_t nul = rest.find('\0');
  if (nul != std::string_view::npos) {
    rest = rest.substr(0, nul);
  }
  if (!rest.empty() && (rest.front() == '\n' || rest.front() == '\r')) {
    return std::nullopt;
  }
  std::string value(rest);
  value = platform::ascii_upper(value);
  if (!value.empty() && value.back() == '\n') {
    value.pop_back();
  }
  if (!value.empty() && value.back() == '\r') {
    value.pop_back();
  }
  if (value.empty() || value.back() != '\\') {
    value.push_back('\\');
  }
  // "LR=" alone (or "LR=\...") leaves a value that starts with the backslash.
  if (value.front() == '\\') {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> lan_path_from_chunks(
    const std::function<std::optional<std::string>()>& next_chunk) {
  while (std::optional<std::string> chunk = next_chunk()) {
    if (is_lan_key_chunk(*chunk)) {
      return lan_path_from_key_chunk(*chunk);
    }
  }
  return std::nullopt;
}

std::optional<std::string> lan_path_from_chunks(const std::vector<std::string>& chunks) {
  std::size_t next = 0;
  return lan_path_from_chunks([&]() -> std::optional<std::string> {
    return next < chunks.size() ? std::optional<std::string>(chunks[next++]) : std::nullopt;
  });
}

void show_gtpath_not_set(bool empty) {
  // This line stands for the run's final screen, which a quiet run leaves out.
  if (platform::final_screen_written()) {
    std::fputs("\nGTPATH Environment Variable Not Set\n", stdout);
  }
  // The screen's line says what; a cron log needs the how as well.
  platform::defer_error_message(std::string(empty ? "GTPATH is empty" : "GTPATH is not set") +
                                ": set it to GT's home directory as a DOS path, such as "
                                "GTPATH=C:\\GT");
  platform::end_process(exit_code::gt_home);
}

void show_unable_to_open(const std::string& dos_path, const std::string& reason) {
  platform::Console& con = platform::console();
  con.set_text_colour(red);
  // Written piecewise: print() formats into a bounded buffer, and a long
  // GTPATH must still be named whole.
  con.put_text("\nUnable To Open ");
  con.put_text(platform::cp437_screen_text(dos_path));
  con.put_text("\n");
  // A GT.CNF that is not where GTPATH says points at GTPATH first.
  const std::optional<std::string> gtpath = platform::get_env("GTPATH");
  const std::string check =
      "check GTPATH=" + platform::escape_controls(gtpath.value_or("")) + ", GT's home directory";
  platform::defer_error_message(reason.empty() ? check
                                               : platform::escape_controls(reason) + "; " + check);
  platform::end_process(exit_code::gt_home);
}

void locate_gt_home() {
  const std::optional<std::string> gtpath = platform::get_env("GTPATH");
  // Empty, it would name the root folder: as good as not set.
  if (!gtpath || gtpath->empty()) {
    show_gtpath_not_set(gtpath.has_value());
  }

  GtPaths found;
  found.gt_home = make_gt_home(*gtpath);
  const std::string cnf_dos_path = gt_cnf_path(found.gt_home);

  const platform::HostPath host = platform::map_dos_path(cnf_dos_path);
  if (!host.ok) {
    show_unable_to_open(cnf_dos_path, cnf_dos_path + ": " + host.error);
  }
  // DOS cannot open a directory as a text file; Linux can, and would then
  // read nothing.
  {
    platform::File probe;
    if (!probe.open(host.path, platform::OpenMode::read_only)) {
      show_unable_to_open(cnf_dos_path, probe.error());
    }
    if (!probe.is_regular()) {
      show_unable_to_open(cnf_dos_path, host.path + ": not a regular file");
    }
  }
  platform::TextReader reader;
  if (!reader.open(host.path)) {
    show_unable_to_open(cnf_dos_path, reader.error());
  }
  // Chunk by chunk, keeping none: GT.CNF may be of any size, and only its
  // first LR= chunk matters.
  found.lan_path =
      lan_path_from_chunks([&reader] { return reader.next_chunk(gt_cnf_chunk_chars); });
  paths() = std::move(found);
}

}  // namespace zam::gt
