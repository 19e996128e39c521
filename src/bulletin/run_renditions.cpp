#include "bulletin/run_renditions.h"

#include <optional>
#include <string>
#include <system_error>
#include <thread>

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
  rendition.written = rendition.file->commit_with(bytes);
}

Rendition* asked(BulletinFiles& files, BulletinKind kind) {
  for (Rendition& rendition : files.renditions) {
    if (rendition.kind == kind && rendition.file != nullptr) {
      return &rendition;
    }
  }
  return nullptr;
}

// The page and the picture: both drawn from the ANSI bulletin's grid.
void write_drawn(BulletinFiles& files, Rendition* html, Rendition* png, const ListFacts* facts) {
  const CellGrid grid = interpret_ansi(files.ansi->text());
  if (html != nullptr) {
    put(*html, html_rendition(grid, *facts));
  }
  if (png != nullptr) {
    const PngPicture picture = png_rendition(grid);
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
  std::thread drawer;
  if (html != nullptr || png != nullptr) {
    try {
      const ListFacts* const drawn_facts = facts ? &*facts : nullptr;
      drawer = platform::start_thread(
          [&files, html, png, drawn_facts] { write_drawn(files, html, png, drawn_facts); }, 0);
    } catch (const std::system_error&) {
      // Drawn after the others instead.
    }
  }
  if (utf8 != nullptr) {
    put(*utf8, utf8_rendition(files.ansi->text()));
  }
  if (utf8_ascii != nullptr) {
    put(*utf8_ascii, utf8_rendition(files.ascii->text()));
  }
  if (json != nullptr) {
    put(*json, json_rendition(*facts));
  }
  if (drawer.joinable()) {
    drawer.join();
  } else if (html != nullptr || png != nullptr) {
    write_drawn(files, html, png, facts ? &*facts : nullptr);
  }
  for (const Rendition& rendition : files.renditions) {
    if (rendition.file != nullptr && !rendition.written) {
      files.failures.push_back(rendition.file->failure_message());
    }
  }
}

}  // namespace zam::bulletin
