// The pure rules of colour-coded text ("//" and a letter switches the text
// colour), shared by window_write and by tests and fuzz targets.
#pragma once

namespace zam::textwin {

// The colour of a code letter ("//k" black ... "//W" white), or -1 when the
// character is not a code letter.
int colour_code_colour(char letter);

// Whether a colour code starts at text.  Reads past text[0] only while the
// characters seen are slashes, so it never reads beyond a NUL.
bool colour_code_at(const char* text);

// Line feed, carriage return, bell and backspace take no cell.
bool is_dropped_control(char ch);

// The counted length of a text: the cells the text would take without its
// first character (dropped controls and the colour codes found from the second
// character on take none), counting stopped at `limit`.  A code that starts at
// the first character is thus not recognised by the count.  0 for an empty or
// null text or a limit below 1.
int counted_length(const char* text, int limit);

}  // namespace zam::textwin
