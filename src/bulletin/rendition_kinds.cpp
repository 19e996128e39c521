/*
 * Holds the renditions' properties in one compile-time table and answers lookups by kind from it.
 * A kind's distance from utf8 is its row's index, so the enum and the table must keep the same
 * order; the static assertions stop the build when they do not. Names come from the same rows,
 * except those of the two bulletins, which have no row.
 */
#include "bulletin/rendition_kinds.h"

#include "bulletin/renditions/png_rendition.h"
#include "bulletin/run_renditions.h"

namespace zam::bulletin {
namespace {

// A field that a row does not name keeps its default from RenditionKind: false, null or empty. The
// from_ flags must agree with what the row's write reads: the utf8_ascii row takes input.ascii, so
// it sets from_ascii and not from_ansi.
constexpr std::array<RenditionKind, rendition_count> kinds = {{
    {
        .kind = BulletinKind::utf8,
        .path = &RenditionPaths::utf8,
        .option = "--utf8",
        .help = "the ANSI bulletin in UTF-8, for UTF-8 terminals",
        .name = "UTF-8 bulletin",
        .from_ansi = true,
        .write = [](Rendition& rendition,
                    const RenditionInput& input) { write_utf8_text(rendition, input.ansi); },
    },
    {
        .kind = BulletinKind::utf8_ascii,
        .path = &RenditionPaths::utf8_ascii,
        .option = "--utf8-ascii",
        .help = "the ASCII bulletin in UTF-8",
        .name = "UTF-8 ASCII bulletin",
        .from_ascii = true,
        .second_thread = true,
        .write = [](Rendition& rendition,
                    const RenditionInput& input) { write_utf8_text(rendition, input.ascii); },
    },
    {
        .kind = BulletinKind::html,
        .path = &RenditionPaths::html,
        .option = "--html",
        .help = "the list as a web page",
        .name = "web page",
        .from_ansi = true,
        .from_list = true,
        .second_thread = true,
        .write = write_page_art,
        .tail = page_table,
    },
    {
        .kind = BulletinKind::json,
        .path = &RenditionPaths::json,
        .option = "--json",
        .help = "the list as JSON (the format: {manual})",
        .name = "JSON list",
        .from_list = true,
        .write = write_list_data,
    },
    {
        .kind = BulletinKind::png,
        .path = &RenditionPaths::png,
        .option = "--png",
        .help = "a picture of the ANSI bulletin (a build with libansilove)",
        .name = "PNG picture",
        .from_ansi = true,
        .second_thread = true,
        .write = write_picture,
        .supported = png_supported,
        .unsupported = "this build has no PNG support (it was built without libansilove)",
    },
}};

// Every row in its kind's place, with what every rendition needs: a row
// left out is all zeros, and fails here.
constexpr bool rows_complete() {
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const RenditionKind& row = kinds[i];
    // With utf8 at 2 in the enum, row 2 must hold kind 4, html. A row with a supported check must
    // also say why a build may lack it; a null check needs no such text.
    if (static_cast<std::size_t>(row.kind) != static_cast<std::size_t>(BulletinKind::utf8) + i ||
        row.path == nullptr || row.option.empty() || row.help.empty() || row.name == nullptr ||
        row.write == nullptr || (row.supported != nullptr && row.unsupported.empty())) {
      return false;
    }
  }
  return true;
}
static_assert(rows_complete(), "each rendition kind needs its row, in the order of the kinds");
// A path added to RenditionPaths without a row would be parsed by nothing.
static_assert(sizeof(RenditionPaths) == rendition_count * sizeof(std::string),
              "each path of RenditionPaths needs its row");

}  // namespace

const std::array<RenditionKind, rendition_count>& rendition_kinds() {
  return kinds;
}

const RenditionKind& rendition_kind(BulletinKind kind) {
  // Unchecked index: png is 6 - 2 = 4, the last row, while ascii or ansi would wrap round to a
  // huge unsigned value.
  return kinds[static_cast<std::size_t>(kind) - static_cast<std::size_t>(BulletinKind::utf8)];
}

const char* kind_name(BulletinKind kind) {
  switch (kind) {
    case BulletinKind::ascii:
      return "ASCII bulletin";
    case BulletinKind::ansi:
      return "ANSI bulletin";
    // Kept out of the default, where it would index row 5, one past the end.
    case BulletinKind::kinds_end:
      break;
    default:
      return rendition_kind(kind).name;
  }
  return "output";
}

}  // namespace zam::bulletin
