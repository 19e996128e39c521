#include "bulletin/run_renditions.h"

#include <optional>
#include <string>

#include "bulletin/renditions/ansi_interpreter.h"
#include "bulletin/renditions/html_rendition.h"
#include "bulletin/renditions/json_rendition.h"
#include "bulletin/renditions/list_facts.h"
#include "bulletin/renditions/png_rendition.h"
#include "bulletin/renditions/utf8_rendition.h"

namespace zam::bulletin {

namespace {

bool put(Rendition& rendition, std::string_view bytes, std::vector<std::string>& failures) {
  rendition.file->write_bytes(bytes);
  rendition.written = rendition.file->commit();
  if (!rendition.written) {
    failures.push_back(rendition.file->failure_message());
  }
  return rendition.written;
}

}  // namespace

void write_renditions(BulletinFiles& files, const RenditionSources& sources) {
  std::optional<CellGrid> grid;
  std::optional<ListFacts> facts;
  for (Rendition& rendition : files.renditions) {
    if (rendition.file == nullptr) {
      continue;
    }
    switch (rendition.kind) {
      case BulletinKind::utf8:
        put(rendition, utf8_rendition(files.ansi->text()), files.failures);
        break;
      case BulletinKind::utf8_ascii:
        put(rendition, utf8_rendition(files.ascii->text()), files.failures);
        break;
      case BulletinKind::html:
      case BulletinKind::png:
        if (!grid) {
          grid = interpret_ansi(files.ansi->text());
        }
        if (rendition.kind == BulletinKind::html) {
          if (!facts) {
            facts = list_facts(sources.record, sources.list, sources.positions, sources.dates);
          }
          put(rendition, html_rendition(*grid, *facts), files.failures);
        } else {
          const PngPicture picture = png_rendition(*grid);
          if (picture.ok) {
            put(rendition, picture.bytes, files.failures);
          } else {
            rendition.file->abandon(picture.error);
            files.failures.push_back(rendition.file->failure_message());
          }
        }
        break;
      case BulletinKind::json:
        if (!facts) {
          facts = list_facts(sources.record, sources.list, sources.positions, sources.dates);
        }
        put(rendition, json_rendition(*facts), files.failures);
        break;
      case BulletinKind::ascii:
      case BulletinKind::ansi:
        break;
    }
  }
}

}  // namespace zam::bulletin
