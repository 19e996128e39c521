// zam_make_user_file: writes a GT user file with first-call dates counted
// back from today.
//   zam_make_user_file LAYOUT OUT --mixed COUNT [--none-selected]
//   zam_make_user_file LAYOUT OUT --list USERS.TXT
#include <cstdlib>
#include <iostream>
#include <string>

#include "user_file_maker.h"

int main(int argc, char** argv) {
  const std::string usage =
      "usage: zam_make_user_file 1|2 OUT --mixed COUNT [--none-selected]\n"
      "       zam_make_user_file 1|2 OUT --list USERS.TXT\n";
  if (argc < 5) {
    std::cerr << usage;
    return 2;
  }
  const int layout = std::atoi(argv[1]);
  const std::string out = argv[2];
  const std::string mode = argv[3];
  if (layout != 1 && layout != 2) {
    std::cerr << usage;
    return 2;
  }
  if (mode == "--mixed") {
    const bool none = argc > 5 && std::string(argv[5]) == "--none-selected";
    return zam::bench::write_mixed_file(out, layout, std::atol(argv[4]), none) ? 0 : 1;
  }
  if (mode == "--list") {
    return zam::bench::write_listed_file(out, layout, argv[4]) ? 0 : 1;
  }
  std::cerr << usage;
  return 2;
}
