// The --png picture: the ANSI bulletin's cell grid drawn by libansilove.
#pragma once

#include <string>

#include "bulletin/renditions/cell_grid.h"

namespace zam::bulletin {

// Whether this build can draw the picture at all (libansilove was found when
// it was built; never on Windows).
bool png_supported();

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
