// The program's start-up and its choice between the editor and a bulletin run.
#pragma once

namespace zam::driver {

// Runs the program and ends the process, never returning:
//   0. --help, -h or /?, or --version, as the first argument: prints the usage
//      or the version to standard output and ends with exit code 0;
//   1. keeps the program file's path (from /proc/self/exe, else argv[0]);
//   2. finds GT's home and LAN directories (exit code 3 when GTPATH is unset or
//      GT.CNF cannot be opened, whatever was asked);
//   3. loads the stored configuration (exit code 2 when the program file
//      cannot be opened);
//   4. without a stored configuration: the first-run notice, then the editor;
//   5. with CONFIG, /CONFIG or -CONFIG as the first argument: the editor;
//   6. otherwise a bulletin run for gt_version '1' or '2'.  Any other
//      gt_version does nothing, shows nothing and ends with exit code 0.
[[noreturn]] void run_program(int argc, char** argv);

}  // namespace zam::driver
