// The --png picture: the ANSI bulletin's cell grid drawn by libansilove.
#pragma once

#include <string>

#include "bulletin/renditions/cell_grid.h"

namespace zam::bulletin {

// Whether this build can draw the picture at all (libansilove was found when
// it was built; never on Windows).
bool png_supported();

// The rows of the ANSI bulletin that the picture shows at most: the first 200
// screens of 25 rows, some 5,000 users.  The drawing costs some 20 KiB of
// memory for each row, so a board of 20,000 new users would take 400 MiB
// and one of 50,000 could not be drawn at all; the rest of a longer list is
// left out of the picture, and the other renditions hold it whole.
inline constexpr int png_max_rows = 5000;

struct PngPicture {
  bool ok = false;
  std::string bytes;  // the PNG file, when ok
  std::string error;  // why not, when !ok
};

// The picture of grid: libansilove draws canonical_ansi(grid), 80 columns in
// its 80x25 PC font, so that cell (column, row) is the 8 by 16 pixels from
// (8 * column, 16 * row).  The library is loaded on the first call; a build
// or a system without it gives !ok with the reason.
PngPicture png_rendition(const CellGrid& grid);

}  // namespace zam::bulletin
