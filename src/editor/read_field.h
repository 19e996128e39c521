// Line input in a fixed-width field, DOS console style.
#pragma once

#include <string>

namespace zam::editor {

// Reads characters without echo (platform::read_char) and echoes them itself
// at the console cursor in the console's colours, until Enter (13).
// Backspace (8) and the Left arrow (0 then 75) remove the last character and
// blank its cell with backspace, space, backspace; any other function or
// cursor key (0 then its code) is ignored; every other character, control
// characters and ESC included, is echoed and kept while fewer than
// max_chars have been typed.  Returns what was typed (at most max_chars).
std::string read_field(int max_chars);

}  // namespace zam::editor
