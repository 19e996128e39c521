// The golden boards of tests/data: their settings, and what their runs list.
#pragma once

#include <string>
#include <vector>

#include "bulletin/renditions/list_facts.h"
#include "config/config_record.h"

namespace zam::test {

struct GoldenBoard {
  std::string name;  // the bulletins' file names without .asc and .ans
  gt::UserFileLayout layout = gt::UserFileLayout::layout1;
  config::ConfigRecord record;
  platform::LocalDate today;
};

// The five boards of tests/data/README.md.
const std::vector<GoldenBoard>& golden_boards();

// The golden ANSI bulletin's bytes.
std::string golden_ansi(const GoldenBoard& board);

// What the board's run lists: its user file read, selected and ordered as a
// run does, without the run's screens and files.
bulletin::ListFacts golden_facts(const GoldenBoard& board);

// The ANSI bulletin, in its file's form, that a run with the default colours
// writes for facts' board name and users.
std::string ansi_bulletin_of(const bulletin::ListFacts& facts);

}  // namespace zam::test
