#include "bulletin/run_renditions.h"

#include <algorithm>
#include <optional>
#include <string>

#include "bulletin/renditions/ansi_interpreter.h"
#include "bulletin/renditions/html_rendition.h"
#include "bulletin/renditions/json_rendition.h"
#include "bulletin/renditions/list_facts.h"
#include "bulletin/renditions/png_rendition.h"
#include "bulletin/renditions/utf8_rendition.h"
#include "platform/process/threads.h"

namespace zam::bulletin {

namespace {

void put(Rendition& rendition, std::string_view bytes) {
  rendition.written = rendition.file->write_all_and_commit(bytes);
}

Rendition* asked(BulletinFiles& files, BulletinKind kind) {
  for (Rendition& rendition : files.renditions) {
    if (rendition.kind == kind && rendition.file != nullptr) {
      return &rendition;
    }
  }
  return nullptr;
}

// The ANSI bytes that each UTF-8 piece is made from, and the art's rows in
// each piece of the page: a piece is made in memory that stays in the cache
// and written at once, and the whole rendition is never held.
constexpr std::size_t utf8_piece_bytes = 64 * 1024;
constexpr int art_piece_rows = 256;

// A UTF-8 rendition, made a piece at a time: each byte's text is its own.
void write_utf8(Rendition& rendition, std::string_view cp437_bytes) {
  for (std::size_t at = 0; at < cp437_bytes.size(); at += utf8_piece_bytes) {
    rendition.file->write_bytes_uncopied(utf8_rendition(cp437_bytes.substr(at, utf8_piece_bytes)));
  }
  rendition.written = rendition.file->commit();
}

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

// The page and the picture: both drawn from the ANSI bulletin's grid.  The
// page is written up to its art's last row, a block of rows at a time as the
// bulletin is read, so that the grid is never held whole; the rest, the
// table, is made meanwhile on the other thread and written after.  The
// picture is drawn from its first rows.
void write_drawn(BulletinFiles& files, Rendition* html, Rendition* png, const ListFacts* facts) {
  if (html != nullptr) {
    html->file->write_bytes_uncopied(html_page_start(*facts));
    std::string piece;
    bool first = true;
    interpret_ansi_rows(files.ansi->text(), art_piece_rows, [&](const CellGrid& rows, int count) {
      piece.clear();
      if (!first) {
        piece += '\n';
      }
      first = false;
      append_html_art(piece, rows, 0, count);
      html->file->write_bytes_uncopied(piece);
    });
  }
  if (png != nullptr) {
    const PngPicture picture = png_rendition(picture_grid(files.ansi->text()));
    if (picture.ok) {
      put(*png, picture.bytes);
    } else {
      png->file->abandon(picture.error);
    }
  }
}

}  // namespace

void write_renditions(BulletinFiles& files, const RenditionSources& sources) {
  Rendition* const utf8 = asked(files, BulletinKind::utf8);
  Rendition* const utf8_ascii = asked(files, BulletinKind::utf8_ascii);
  Rendition* const html = asked(files, BulletinKind::html);
  Rendition* const json = asked(files, BulletinKind::json);
  Rendition* const png = asked(files, BulletinKind::png);
  std::optional<ListFacts> facts;
  if (html != nullptr || json != nullptr) {
    facts = list_facts(sources.record, sources.list, sources.positions, sources.dates);
  }
  // The grid and what is drawn from it, most of the work, go to a thread of
  // their own while this one writes the others.
  const ListFacts* const drawn_facts = facts ? &*facts : nullptr;
  platform::WorkBeside drawer(
      [&files, html, png, drawn_facts] { write_drawn(files, html, png, drawn_facts); },
      html != nullptr || png != nullptr);
  if (utf8 != nullptr) {
    write_utf8(*utf8, files.ansi->text());
  }
  if (utf8_ascii != nullptr) {
    write_utf8(*utf8_ascii, files.ascii->text());
  }
  if (json != nullptr) {
    put(*json, json_rendition(*facts));
  }
  std::string page_end;
  if (html != nullptr) {
    page_end = html_page_end(*facts);
  }
  drawer.finish();
  if (html != nullptr) {
    put(*html, page_end);
  }
  for (const Rendition& rendition : files.renditions) {
    if (rendition.file != nullptr && !rendition.written) {
      files.failures.push_back(rendition.file->failure_message());
    }
  }
}

}  // namespace zam::bulletin
