// The plain-text bulletin: a title box and a table of the new users, framed
// with 7-bit characters or with CP437 box characters.
#pragma once

#include <string>

#include "bulletin/bulletin_text.h"
#include "bulletin/selection.h"
#include "config/config_record.h"

namespace zam::bulletin {

// Each writer appends the bulletin's bytes with "\n" line ends (dos_text
// makes them CR LF).  ascii_bits '7' gives the 7-bit frames, any other value
// the box characters; only an upper-case 'Y' in clear_screen writes the
// clear-screen sequence.
void write_ascii_header(std::string& out,
                        const config::ConfigRecord& record,
                        const TitleLine& title);
// The constant parts of a row, in the frame that ascii_bits picks (see
// RowPieces).
RowPieces ascii_row_pieces(char ascii_bits);
// One row, as a run writes it (from the same pieces and fields).
void write_ascii_row(std::string& out,
                     const BulletinEntry& entry,
                     gt::UserFileLayout layout,
                     char ascii_bits);
void write_ascii_footer(std::string& out, char ascii_bits);

}  // namespace zam::bulletin
