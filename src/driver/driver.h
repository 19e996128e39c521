// The program's start-up and its choice between the editor and a bulletin run.
#pragma once

namespace zam::driver {

// Runs the program and ends the process, never returning:
//   0. the command line (parse_run_options): --help, -h or /?, or --version
//      prints the usage or the version to standard output and ends with exit
//      code 0 (5 when it cannot be written); a refused command line ends with
//      its reason and the usage on standard error and exit code 5;
//   1. keeps the program file's path (from /proc/self/exe, else argv[0]);
//   2. finds GT's home and LAN directories (exit code 3 when GTPATH is unset or
//      GT.CNF cannot be opened, whatever was asked);
//   3. loads the stored configuration (exit code 2 when the program file
//      cannot be opened);
//   4. without a stored configuration: the first-run notice, then the editor;
//   5. with CONFIG, /CONFIG or -CONFIG as the first argument that is no
//      option: the editor;
//   6. otherwise a bulletin run for gt_version '1' or '2', with the options'
//      RunRequest.  Any other
//      gt_version does nothing, shows nothing and ends with exit code 0.
[[noreturn]] void run_program(int argc, char** argv);

}  // namespace zam::driver
