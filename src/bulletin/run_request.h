// What the command line asks of a bulletin run, beyond the stored settings.
#pragma once

#include <string>

namespace zam::bulletin {

// Where the run writes each extra rendition of the list; "": not asked for;
// "-": standard output.  Each path has its row in rendition_kinds.
struct RenditionPaths {
  std::string utf8, utf8_ascii, html, json, png;
  // Whether any rendition is asked for.
  bool any() const;
};

struct RunRequest {
  // The final screen is not written out when the run ends; the lines on
  // standard error still are.
  bool quiet = false;
  // The run reads and reports as usual but writes no bulletin.
  bool dry_run = false;
  RenditionPaths renditions;
};

}  // namespace zam::bulletin
