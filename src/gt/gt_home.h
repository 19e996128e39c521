// The GT home directory (GTPATH) and the optional LAN directory (GT.CNF LR=).
#pragma once

#include <functional>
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

// Pure: gt_home from the value of GTPATH.  A DOS path (one with a drive): a
// backslash appended unless the value ends with one, then a-z upper-cased.
// A host path keeps its case, so that messages show it as typed, and gains a
// separator unless it ends with one: '/' when it is written with slashes
// only, else a backslash (an empty value becomes "\").  Any length: there is
// no DOS-sized buffer behind it.
std::string make_gt_home(std::string_view gtpath);

// Pure: the DOS path of GT.CNF in a gt_home.
std::string gt_cnf_path(std::string_view gt_home);

// Pure: whether a chunk of GT.CNF begins with the key LR= (letters in any
// case, at the very start: a blank before it does not count).
bool is_lan_key_chunk(std::string_view chunk);

// Pure: the LAN path that a chunk beginning with LR= yields, or nullopt when
// its value is empty or begins with a backslash.  The value is the rest of the
// chunk, upper-cased, with one trailing LF and then one CR removed, and a
// backslash appended unless it ends with one; blanks are kept.  A NUL byte
// ends the value, as it ended the text of the DOS line buffer.
std::optional<std::string> lan_path_from_key_chunk(std::string_view chunk);

// Pure: the LAN path from the chunks of GT.CNF as the text reader gives them
// (at most 78 characters each).  Only the first chunk that starts with LR=
// counts.
std::optional<std::string> lan_path_from_chunks(const std::vector<std::string>& chunks);
// The same, the chunks taken one at a time from next_chunk (nullopt at the
// end) and none kept, so that a GT.CNF of any size is read in bounded memory;
// the scan stops at the first LR= chunk.
std::optional<std::string> lan_path_from_chunks(
    const std::function<std::optional<std::string>()>& next_chunk);

// Sets gt_paths() from GTPATH and GT.CNF, or ends the process through one of
// the two screens below: GTPATH unset, or a GT.CNF that cannot be opened (its
// DOS path unmappable, missing, not a regular file, unreadable).  GT.CNF is
// read as DOS text in chunks of at most 78 characters; the first LR= chunk
// counts.
void locate_gt_home();

// GTPATH unset or empty: "\nGTPATH Environment Variable Not Set\n" on
// standard output, a line on standard error that names the variable, whether
// it is empty, and its value's form, exit code 3.
[[noreturn]] void show_gtpath_not_set(bool empty = false);
// "\nUnable To Open <dos_path>\n" on the console in text colour 4, the host's
// reason (when there is one) on standard error with GTPATH named as the
// thing to check, exit code 3.
[[noreturn]] void show_unable_to_open(const std::string& dos_path, const std::string& reason);

}  // namespace zam::gt
