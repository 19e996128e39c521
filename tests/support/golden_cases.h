// The golden boards of tests/data: each bulletin pair, the user file it is
// made from, the settings and the day of the run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "platform/process/clock.h"

namespace zam::test {

inline const platform::LocalDate march_15_2024{124, 2, 15};
inline const platform::LocalDate november_15_2024{124, 10, 15};
inline const platform::LocalDate december_15_2024{124, 11, 15};

struct GoldenCase {
  const char* golden;  // tests/data/<golden>.asc and .ans
  int layout;
  std::function<void(config::ConfigRecord&)> settings;
  platform::LocalDate today;
  // The user file in tests/data.
  std::string user_file() const {
    return layout == 2 ? "user_layout2.ctl" : "user_layout1.ctl";
  }
};

inline std::vector<GoldenCase> golden_cases() {
  return {
      {"l1_8bit", 1, [](config::ConfigRecord&) {}, march_15_2024},
      {"l1_7bit_noclear", 1,
       [](config::ConfigRecord& r) {
         r.ascii_bits = '7';
         r.clear_screen = 'N';
         r.sort_order = '7';
         config::set_field_text(r.exclude_levels, "XQ");
         config::set_field_text(r.bbs_name, "The Zamrite Test Board");
         r.colours = {12, 15, 2, 11, 14, 13, 15, 8, 1, 0};
       },
       march_15_2024},
      {"l2_8bit", 2,
       [](config::ConfigRecord& r) {
         r.sort_order = '5';
         r.include_days = 60;
         config::set_field_text(r.exclude_levels, "none");
         config::set_field_text(r.bbs_name, "Night Owl BBS");
       },
       november_15_2024},
      {"l2_7bit_longtitle", 2,
       [](config::ConfigRecord& r) {
         r.ascii_bits = '7';
         r.clear_screen = 'y';
         r.sort_order = '4';
         r.include_days = 100;
         config::set_field_text(r.exclude_levels, "X");
         config::set_field_text(r.bbs_name, "The Longest Board Name Of Them All!");
         r.colours = {5, 10, 6, 7, 1, 2, 3, 4, 5, 6};
       },
       november_15_2024},
      // October to December: the month is two wide like the others.
      {"l2_december", 2,
       [](config::ConfigRecord& r) {
         r.sort_order = '3';
         r.include_days = 75;
         config::set_field_text(r.exclude_levels, "NONE");
         config::set_field_text(r.bbs_name, "Winter BBS");
       },
       december_15_2024},
  };
}

}  // namespace zam::test
