// The renditions of a run's list, made once the bulletins are.
#pragma once

#include <cstddef>
#include <vector>

#include "bulletin/bulletin_files.h"
#include "bulletin/days_since.h"
#include "bulletin/selection.h"
#include "config/config_record.h"

namespace zam::bulletin {

// What the renditions are made from besides the bulletins' texts.
struct RenditionSources {
  const config::ConfigRecord& record;
  const UserList& list;
  const std::vector<std::size_t>& positions;  // the bulletins' order
  const DateRule& dates;
};

// Makes each rendition that files holds a file for, from the bulletins' kept
// texts (the UTF-8 ones and the grid of the page and the picture) and the
// list (the page's table and the JSON), and writes it; sets its written, or
// adds its line to files.failures.
void write_renditions(BulletinFiles& files, const RenditionSources& sources);

}  // namespace zam::bulletin
