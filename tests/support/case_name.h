// Names for the cases of parameterised tests, so that a case can be run alone by name
// (ctest -R, --gtest_filter) rather than by a dump of its bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zam::test {

// The label's letters and digits, each run of other characters one underscore, none at either
// end, "empty" for a label with nothing left; then '_' and the case's index, since two labels can
// read alike once cut down so.
inline std::string case_name(std::string_view label, std::size_t index) {
  std::string name;
  bool gap = false;
  for (const char ch : label) {
    const bool kept =
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (!kept) {
      gap = !name.empty();
      continue;
    }
    if (gap) {
      name += '_';
      gap = false;
    }
    name += ch;
  }
  if (name.empty()) {
    name = "empty";
  }
  return name + "_" + std::to_string(index);
}

// A name generator for INSTANTIATE_TEST_SUITE_P: each case is named after label(its parameter),
// which gives something that a std::string can be made from.
template <class Label>
auto names_from(Label label) {
  return
      [label](const auto& info) { return case_name(std::string(label(info.param)), info.index); };
}

}  // namespace zam::test
