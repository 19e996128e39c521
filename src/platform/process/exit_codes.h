// The exit codes of zam and of zamcfg, which batch files, cron jobs and
// systemd test.  The README's tables, code for code; a code once given keeps
// its meaning.
#pragma once

namespace zam::exit_code {

// zam.
inline constexpr int done = 0;                // bulletins written, nothing to do, editor ended
inline constexpr int user_file = 1;           // the GT user file cannot be opened
inline constexpr int program_file = 2;        // the program file cannot be read
inline constexpr int gt_home = 3;             // GTPATH not set, or GT.CNF cannot be opened
inline constexpr int no_keyboard = 4;         // the editor has no terminal or no keys
inline constexpr int usage = 5;               // the command line refused
inline constexpr int raised_privileges = 6;   // started set-user-ID or set-group-ID
inline constexpr int output_not_written = 7;  // an output asked for could not be written
inline constexpr int unknown_gt_version = 8;  // gt_version neither 1 nor 2: nothing done

// zamcfg.
namespace zamcfg {
inline constexpr int done = 0;
inline constexpr int no_configuration = 1;    // no stored settings, or not a zam program file
inline constexpr int usage = 2;               // bad usage or a refused value
inline constexpr int file_error = 3;          // a file cannot be read or written
inline constexpr int unknown_gt_version = 4;  // the settings hold gt_version neither 1 nor 2
inline constexpr int raised_privileges = 6;   // started set-user-ID or set-group-ID
}  // namespace zamcfg

}  // namespace zam::exit_code
