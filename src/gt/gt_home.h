// The GT home directory (GTPATH) and the optional LAN directory (GT.CNF LR=).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zam::gt {

struct GtPaths {
  std::string gt_home;                  // upper-cased, ends with '\'
  std::optional<std::string> lan_path;  // upper-cased, ends with '\', never starts with '\'
};

// The program-wide paths, set by locate_gt_home.
const GtPaths& gt_paths();
void set_gt_paths_for_testing(GtPaths paths);

// Pure: gt_home from the value of GTPATH.
std::string make_gt_home(std::string_view gtpath);
// Pure: the LAN path from the chunks of GT.CNF as the text reader gives them
// (at most 78 characters each).  Only the first chunk that starts with LR=
// counts.
std::optional<std::string> lan_path_from_chunks(const std::vector<std::string>& chunks);

// Sets gt_paths() from GTPATH and GT.CNF, or ends the process with exit code 3.
void locate_gt_home();

}  // namespace zam::gt
