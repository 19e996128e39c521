#include "bulletin/run_renditions.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bulletin/rendition_kinds.h"
#include "bulletin/renditions/ansi_interpreter.h"
#include "bulletin/renditions/html_rendition.h"
#include "bulletin/renditions/json_rendition.h"
#include "bulletin/renditions/png_rendition.h"
#include "bulletin/renditions/utf8_rendition.h"
#include "platform/process/threads.h"

namespace zam::bulletin {

namespace {

void put(Rendition& rendition, std::string_view bytes) {
  rendition.written = rendition.file->write_all_and_commit(bytes);
}

// The ANSI bytes that each UTF-8 piece is made from, and the art's rows in
// each piece of the page: a piece is made in memory that stays in the cache
// and written at once, and the whole rendition is never held.
constexpr std::size_t utf8_piece_bytes = 64 * 1024;
constexpr int art_piece_rows = 256;

// The grid of the picture: the bulletin's first png_max_rows rows, taken a
// block at a time, so that a board of any size is never held whole.
CellGrid picture_grid(std::string_view ansi_bytes) {
  CellGrid grid;
  interpret_ansi_rows(ansi_bytes, art_piece_rows, [&grid](const CellGrid& rows, int count) {
    const int start = grid.rows();
    const int taken = std::min(count, png_max_rows - start);
    for (int row = 0; row < taken; ++row) {
      std::copy_n(rows.row_cells(row), CellGrid::columns, grid.row_cells(start + row));
    }
  });
  return grid;
}

// Writes each asked rendition of the second thread, or each of the first.
void write_each(BulletinFiles& files, const RenditionInput& input, bool second_thread) {
  for (Rendition& rendition : files.renditions) {
    const RenditionKind& kind = rendition_kind(rendition.kind);
    if (rendition.file != nullptr && kind.second_thread == second_thread) {
      kind.write(rendition, input);
    }
  }
}

// Where the last folder separator of a host path is, if any.
std::size_t folder_end(const std::string& host_path) {
#ifdef _WIN32
  return host_path.find_last_of("/\\");
#else
  return host_path.rfind('/');
#endif
}

// The JSON's file name, when the run writes it as a file in the page's own
// folder, so that a link from the page finds it wherever the two are served.
std::string json_beside_page(const Rendition& html, const Rendition& json) {
  if (html.file->destination() != Destination::file ||
      json.file->destination() != Destination::file) {
    return {};
  }
  const std::string& page = html.file->host_path();
  const std::string& list = json.file->host_path();
  const std::size_t page_end = folder_end(page);
  const std::size_t list_end = folder_end(list);
  const std::string page_folder = page_end == std::string::npos ? "" : page.substr(0, page_end);
  const std::string list_folder = list_end == std::string::npos ? "" : list.substr(0, list_end);
  if (page_folder != list_folder) {
    return {};
  }
  return list.substr(list_end == std::string::npos ? 0 : list_end + 1);
}

}  // namespace

// Each byte's text is its own, so the pieces need no care at their edges.
void write_utf8_text(Rendition& rendition, std::string_view cp437_bytes) {
  for (std::size_t at = 0; at < cp437_bytes.size(); at += utf8_piece_bytes) {
    rendition.file->write_bytes_uncopied(utf8_rendition(cp437_bytes.substr(at, utf8_piece_bytes)));
  }
  rendition.written = rendition.file->commit();
}

// Written up to its art's last row a block of rows at a time as the bulletin
// is read, so that the grid is never held whole.
void write_page_art(Rendition& rendition, const RenditionInput& input) {
  rendition.file->write_bytes_uncopied(html_page_start(*input.facts));
  std::string piece;
  bool first = true;
  interpret_ansi_rows(input.ansi, art_piece_rows, [&](const CellGrid& rows, int count) {
    piece.clear();
    if (!first) {
      piece += '\n';
    }
    first = false;
    append_html_art(piece, rows, 0, count);
    rendition.file->write_bytes_uncopied(piece);
  });
}

std::string page_table(const RenditionInput& input) {
  return html_page_end(*input.facts);
}

// The picture is drawn from its first rows.
void write_picture(Rendition& rendition, const RenditionInput& input) {
  const PngPicture picture = png_rendition(picture_grid(input.ansi));
  if (picture.ok) {
    put(rendition, picture.bytes);
  } else {
    rendition.file->abandon(picture.error);
  }
}

void write_list_data(Rendition& rendition, const RenditionInput& input) {
  put(rendition, json_rendition(*input.facts));
}

void write_renditions(BulletinFiles& files, const RenditionSources& sources) {
  bool from_list = false;
  bool any_second = false;
  for (const Rendition& rendition : files.renditions) {
    if (rendition.file != nullptr) {
      from_list = from_list || rendition_kind(rendition.kind).from_list;
      any_second = any_second || rendition_kind(rendition.kind).second_thread;
    }
  }
  std::optional<ListFacts> facts;
  if (from_list) {
    facts = list_facts(sources.record, sources.list, sources.positions, sources.dates);
    const Rendition* html = nullptr;
    const Rendition* json = nullptr;
    for (const Rendition& rendition : files.renditions) {
      if (rendition.file != nullptr && rendition.kind == BulletinKind::html) {
        html = &rendition;
      } else if (rendition.file != nullptr && rendition.kind == BulletinKind::json) {
        json = &rendition;
      }
    }
    if (html != nullptr && json != nullptr) {
      facts->json_name = json_beside_page(*html, *json);
    }
  }
  const RenditionInput input{
      .ansi = files.ansi != nullptr ? std::string_view(files.ansi->text()) : std::string_view(),
      .ascii = files.ascii != nullptr ? std::string_view(files.ascii->text()) : std::string_view(),
      .facts = facts ? &*facts : nullptr,
  };
  platform::WorkBeside second([&files, &input] { write_each(files, input, true); }, any_second);
  write_each(files, input, false);
  std::vector<std::string> tails(files.renditions.size());
  for (std::size_t i = 0; i < files.renditions.size(); ++i) {
    const RenditionKind& kind = rendition_kind(files.renditions[i].kind);
    if (files.renditions[i].file != nullptr && kind.tail != nullptr) {
      tails[i] = kind.tail(input);
    }
  }
  second.finish();
  for (std::size_t i = 0; i < files.renditions.size(); ++i) {
    Rendition& rendition = files.renditions[i];
    if (rendition.file != nullptr && rendition_kind(rendition.kind).tail != nullptr) {
      put(rendition, tails[i]);
    }
  }
  for (const Rendition& rendition : files.renditions) {
    if (rendition.file != nullptr && !rendition.written) {
      files.failures.push_back(rendition.file->failure_message());
    }
  }
}

}  // namespace zam::bulletin
