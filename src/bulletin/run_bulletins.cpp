#include "bulletin/run_bulletins.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bulletin/ansi_bulletin.h"
#include "bulletin/ascii_bulletin.h"
#include "bulletin/bulletin_files.h"
#include "bulletin/bulletin_text.h"
#include "bulletin/days_since.h"
#include "bulletin/run_renditions.h"
#include "bulletin/run_report.h"
#include "bulletin/run_screens.h"
#include "bulletin/selection.h"
#include "bulletin/table_geometry.h"
#include "bulletin/user_scan.h"
#include "bulletin/user_sort.h"
#include "config/config_record.h"
#include "gt/user_file.h"
#include "platform/backend/backend.h"
#include "platform/backend/end_process.h"
#include "platform/process/exit_codes.h"
#include "platform/process/threads.h"

namespace zam::bulletin {
namespace {

// The open bulletins live until the process ends.  Held here rather than on
// the run's stack so that a process that ends before the commit still removes
// the temporary files on its way out.
BulletinFiles& open_files() {
  static BulletinFiles files;
  return files;
}

// One bulletin's rows (the list's entries in the order of positions) and
// footer, and the file put in place; false when it could not be written.
bool finish_bulletin(BulletinFile& file,
                     const UserList& list,
                     const std::vector<std::size_t>& positions,
                     gt::UserFileLayout layout,
                     const RowPieces& pieces,
                     const std::string& footer) {
  // A row of texts that fit their columns, and the widest calls.
  const std::size_t usual_row = pieces.blank_row.size() + pieces.tail.size() +
                                static_cast<std::size_t>(table_geometry.widest_calls);
  file.reserve(positions.size() * usual_row + 2 * footer.size());
  RowFields fields;
  for (const std::size_t position : positions) {
    format_row_fields(list[position], layout, fields);
    file.write_dos_row(pieces, fields);
  }
  file.write_dos_text(footer);
  return file.commit();
}

void add_to(std::string& list, const std::string& path) {
  list += list.empty() ? "" : ", ";
  list += path;
}

// Every output the run was asked for, as a summary names them: a log keeps
// the summary, so that what a run did not write is never only in the lines
// before it.
std::string outputs_asked(const config::ConfigRecord& record, const BulletinFiles& files) {
  std::string list;
  for (const std::string& path :
       {config::field_text(record.ascii_path), config::field_text(record.ansi_path)}) {
    if (!config::is_none(path)) {
      add_to(list, path);
    }
  }
  for (const Rendition& rendition : files.renditions) {
    add_to(list, rendition.path);
  }
  return list;
}

// The summary of a run that listed its users: how many, and which outputs
// were written and which were asked for and not written.  A run that asks
// for no rendition and is no dry run names only the bulletins.
std::string listed_summary(std::size_t users,
                           const config::ConfigRecord& record,
                           const BulletinFiles& files,
                           bool ascii_written,
                           bool ansi_written,
                           bool dry_run) {
  std::string bulletins_written;
  std::string renditions_written;
  std::string would_write;
  std::string not_written;
  const std::pair<std::string, bool> bulletins[] = {
      {config::field_text(record.ascii_path), ascii_written},
      {config::field_text(record.ansi_path), ansi_written},
  };
  for (const auto& [path, done] : bulletins) {
    if (config::is_none(path)) {
      continue;
    }
    // Named as not written, the path would contradict the written one.
    if (&path == &bulletins[1].first && files.ansi_names_ascii_file) {
      add_to(not_written, "the ANSI bulletin, which names the ASCII bulletin's file");
      continue;
    }
    add_to(!done ? not_written : dry_run ? would_write : bulletins_written, path);
  }
  for (const Rendition& rendition : files.renditions) {
    const bool to_memory =
        rendition.file != nullptr && rendition.file->destination() == Destination::memory;
    const std::string path =
        rendition.file != nullptr ? rendition.file->shown_path() : rendition.path;
    add_to(!rendition.written ? not_written : to_memory ? would_write : renditions_written, path);
  }
  std::string summary = std::to_string(users) + (users == 1 ? " user" : " users") + " listed; ";
  if (dry_run) {
    summary += "dry run, no file written";
    summary += would_write.empty() ? "" : "; would write: " + would_write;
    summary += renditions_written.empty() ? "" : "; written: " + renditions_written;
  } else {
    summary += bulletins_written.empty() ? "no bulletin written"
                                         : "bulletins written: " + bulletins_written;
    if (!files.renditions.empty()) {
      summary += renditions_written.empty() ? "; no rendition written"
                                            : "; renditions written: " + renditions_written;
    }
  }
  if (!not_written.empty()) {
    summary += (dry_run ? "; would fail: " : "; not written: ") + not_written;
  }
  return summary;
}

// What a dry run would have written: one line for each output made in memory
// in place of its file.
void tell_what_would_be_written(const BulletinFiles& files) {
  const auto tell = [](const BulletinFile* file) {
    if (file == nullptr || !file->asked() || file->destination() != Destination::memory ||
        !file->failure_message().empty()) {
      return;
    }
    platform::defer_error_message("dry run: would write " + std::string(kind_name(file->kind())) +
                                  " " + file->shown_path() + " (" + file->host_path() + "), " +
                                  std::to_string(file->text().size()) + " bytes");
  };
  tell(files.ascii.get());
  tell(files.ansi.get());
  for (const Rendition& rendition : files.renditions) {
    if (rendition.written) {
      tell(rendition.file.get());
    }
  }
}

// The run's outputs opened, each that cannot be named among the failures.
BulletinFiles& open_outputs(const config::ConfigRecord& record, const RunRequest& request) {
  BulletinFiles& files = open_files();
  files = open_bulletin_files(
      record, OutputOptions{.dry_run = request.dry_run, .renditions = request.renditions});
  for (const std::string& failure : files.failures) {
    platform::defer_error_message(failure);
  }
  return files;
}

// Each open bulletin's title box and column heads.
void write_headers(BulletinFiles& files, const config::ConfigRecord& record) {
  const TitleLine title = make_title_line(record);
  std::string text;
  if (files.ascii) {
    write_ascii_header(text, record, title);
    files.ascii->write_dos_text(text);
    text.clear();
  }
  if (files.ansi) {
    write_ansi_header(text, record, title);
    files.ansi->write_dos_text(text);
  }
}

// The users that the selection takes, each name shown in the examining
// window as it is read; the first at once.
UserList examine_users(gt::UserFileLayout layout,
                       const config::ConfigRecord& record,
                       const DateRule& dates,
                       const gt::OpenUserFileResult& user_file,
                       const ScanOptions& scan) {
  bool shown = false;
  const auto show_name = [&shown](std::string_view name) {
    show_examined_user(name);
    if (!shown) {
      shown = true;
      show_screen_now();
    }
  };
  return scan_user_file(layout, selection_settings(record, dates), examined_user_width(), show_name,
                        user_file.records, scan);
}

struct BulletinsWritten {
  bool ascii = true;
  bool ansi = true;
};

// The two bulletins are written at once, the ASCII one on a thread of its
// own: each formats its rows and puts its file in place.  The ANSI one,
// twice as large, stays with this thread, whose caches hold the list.  A
// bulletin that could not be written is named among the failures.
BulletinsWritten write_bulletins(BulletinFiles& files,
                                 const config::ConfigRecord& record,
                                 const UserList& list,
                                 const std::vector<std::size_t>& positions,
                                 gt::UserFileLayout layout) {
  std::string ascii_footer;
  std::string ansi_footer;
  write_ascii_footer(ascii_footer, record.ascii_bits);
  write_ansi_footer(ansi_footer, record);
  const RowPieces ascii_pieces = dos_row_pieces(ascii_row_pieces(record.ascii_bits));
  const RowPieces ansi_pieces = dos_row_pieces(ansi_row_pieces(record));
  BulletinsWritten ok;
  std::function<void()> finish_ascii;
  if (files.ascii) {
    finish_ascii = [&] {
      ok.ascii = finish_bulletin(*files.ascii, list, positions, layout, ascii_pieces, ascii_footer);
    };
  }
  platform::WorkBeside ascii_writer(finish_ascii, files.ansi != nullptr);
  if (files.ansi) {
    ok.ansi = finish_bulletin(*files.ansi, list, positions, layout, ansi_pieces, ansi_footer);
  }
  ascii_writer.finish();
  if (!ok.ascii && files.ascii->asked()) {
    platform::defer_error_message(files.ascii->failure_message());
  }
  if (!ok.ansi && files.ansi->asked()) {
    platform::defer_error_message(files.ansi->failure_message());
  }
  return ok;
}

}  // namespace

void run_bulletins(gt::UserFileLayout layout, const RunRequest& request, const ScanOptions& scan) {
  if (request.quiet) {
    platform::set_final_screen_written(false);
  }
  const gt::OpenUserFileResult user_file = gt::open_user_file(gt::gt_paths(), layout);
  if (!user_file.ok) {
    set_run_summary("no bulletins written: cannot open the user file " + user_file.dos_path);
    show_open_failure(user_file.dos_path, user_file.used_lan_path);
  }

  const config::ConfigRecord& record = config::live_config();
  BulletinFiles& files = open_outputs(record, request);
  const std::size_t failures_at_open = files.failures.size();
  bool any_rendition = false;
  for (const Rendition& rendition : files.renditions) {
    any_rendition = any_rendition || rendition.file != nullptr;
  }
  if (!files.any_open() && !any_rendition) {
    // Both paths NONE is a run that was asked for nothing; a bulletin or a
    // rendition that cannot be created is one that failed.
    set_run_summary(files.failures.empty() ? "nothing to do: both bulletin paths are NONE"
                    : files.renditions.empty()
                        ? "no bulletins written: none could be created; not written: " +
                              outputs_asked(record, files)
                        : "nothing written: no output could be created; not written: " +
                              outputs_asked(record, files));
    show_nothing_to_do(files.failures.empty() ? exit_code::done : exit_code::output_not_written);
  }

  const ScreenSave save = show_opening_screens();
  write_headers(files, record);
  show_examining_window();
  // A file read within a frame would otherwise end before the examining
  // window reached the terminal: the window goes out now, and its first name
  // as soon as it is drawn, each in a frame of its own.
  show_screen_now();
  // Today is read once, so that every record and every comparison of the
  // run counts from the same day.
  const DateRule dates = date_rule_for_today(layout);
  const UserList list = examine_users(layout, record, dates, user_file, scan);
  const int order = record.sort_order - '0';
  // The entries stay where the scan put them; the bulletins list them in
  // the sorted order.
  const std::vector<std::size_t> positions = sorted_positions(list, order, dates);
  const auto [ascii_ok, ansi_ok] = write_bulletins(files, record, list, positions, layout);
  if (!files.renditions.empty()) {
    write_renditions(files, RenditionSources{record, list, positions, dates});
    for (std::size_t i = failures_at_open; i < files.failures.size(); ++i) {
      platform::defer_error_message(files.failures[i]);
    }
  }
  // What an output that was written had to do out of the ordinary.
  for (const BulletinFile* file : {files.ascii.get(), files.ansi.get()}) {
    if (file != nullptr && !file->notice_message().empty()) {
      platform::defer_error_message(file->notice_message());
    }
  }
  for (const Rendition& rendition : files.renditions) {
    if (rendition.file != nullptr && !rendition.file->notice_message().empty()) {
      platform::defer_error_message(rendition.file->notice_message());
    }
  }
  if (request.dry_run) {
    tell_what_would_be_written(files);
  }
  const auto written = [](const std::unique_ptr<BulletinFile>& file, bool ok) {
    return file != nullptr && file->asked() && ok;
  };
  set_run_summary(listed_summary(list.size(), record, files, written(files.ascii, ascii_ok),
                                 written(files.ansi, ansi_ok), request.dry_run));
  // Every other output is written all the same; the code tells a batch file
  // or systemd that one asked for is missing.
  const auto missing = [](const std::unique_ptr<BulletinFile>& file, bool ok) {
    return file != nullptr && file->asked() && !ok;
  };
  const bool all_written = files.failures.empty() && !files.ansi_names_ascii_file &&
                           !missing(files.ascii, ascii_ok) && !missing(files.ansi, ansi_ok);
  // The closing screens end the process, so the bulletins are in place by now.
  show_closing_screens(users_added(list), save,
                       all_written ? exit_code::done : exit_code::output_not_written);
}

}  // namespace zam::bulletin
