// The colour bulletin: the title box and the table of the new users, with
// drop shadows, in ANSI escape sequences and CP437 box characters.
#pragma once

#include <string>

#include "bulletin/bulletin_text.h"
#include "bulletin/selection.h"
#include "config/config_record.h"

namespace zam::bulletin {

// Each writer appends the bulletin's bytes with "\n" line ends (dos_text
// makes them CR LF).  Colours come from the record's ten slots; a slot value
// outside its table is masked into it (config::foreground_for).  The frames
// are always the box characters, whatever ascii_bits says.
void write_ansi_header(std::string& out,
                       const config::ConfigRecord& record,
                       const TitleLine& title);
// The constant parts of a row, with their colour switches (see RowPieces).
RowPieces ansi_row_pieces(const config::ConfigRecord& record);

// One row, as a run writes it (from the same pieces and fields).
void write_ansi_row(std::string& out,
                    const config::ConfigRecord& record,
                    const BulletinEntry& entry,
                    gt::UserFileLayout layout);
void write_ansi_footer(std::string& out, const config::ConfigRecord& record);

}  // namespace zam::bulletin
