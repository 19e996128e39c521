// The renditions of a run's list, made once the bulletins are.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_files.h"
#include "bulletin/days_since.h"
#include "bulletin/renditions/list_facts.h"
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

// Makes each rendition that files holds a file for, by its kind's row of
// rendition_kinds, from the bulletins' kept texts and the list, and writes
// it; sets its written, or adds its line to files.failures.  Those of the
// second thread are made there while this one makes the others.
void write_renditions(BulletinFiles& files, const RenditionSources& sources);

// What a RenditionWriter is given: the bulletins' bytes, each kept when a
// rendition asked for is made from it (else empty), and the list's facts
// when one is made from the list (else null).
struct RenditionInput {
  std::string_view ansi;
  std::string_view ascii;
  const ListFacts* facts = nullptr;
};

// The writers of the rows.  Text in UTF-8, a piece at a time; the web page
// up to its art's end, written as the ANSI bulletin is read, and the rest of
// it, the table; the picture; the list as JSON.
void write_utf8_text(Rendition& rendition, std::string_view cp437_bytes);
void write_page_art(Rendition& rendition, const RenditionInput& input);
std::string page_table(const RenditionInput& input);
void write_picture(Rendition& rendition, const RenditionInput& input);
void write_list_data(Rendition& rendition, const RenditionInput& input);

}  // namespace zam::bulletin
