// The editor's main screen with the default settings, as a picture: the
// editor's own tests draw it in memory, and the terminal tests find it on a
// real terminal.
#pragma once

namespace zam::test {

// Holds the expected text for a whole 80 by 25 screen, in UTF-8, so the line-drawing characters
// stand as they look and not as CP437 bytes. The literal opens with a line feed so that the top
// border starts on a line of its own; Screen::shows() drops that one line feed before comparing.
// After it come 25 rows, each closed by a border character in column 80, so no row has blanks at
// its end for Screen::picture() to cut. The spacing counts: a value one character longer needs one
// blank less before the right border, or the row no longer matches.
inline constexpr const char* default_main_screen = R"(
┌──────────────────────────────────────────────────────────────────────────────┐
│        ╔═════════════════════════════════════════════════════════════╗       │
│        ║                        Zamrite Config                       ║       │
│        ║                                                             ║       │
│        ║    1. Include Days:  30    2. Minimum Include Access:  z    ║       │
│        ║                                                             ║       │
│        ║    3. Your BBS Name: Unknown BBS                            ║       │
│        ║                                                             ║       │
│        ║    4. ASCII Bulletin NONE                                   ║       │
│        ║                                                             ║       │
│        ║    5. ANSI Bulletin  NONE                                   ║       │
│        ║                                                             ║       │
│        ║    6. ANSI Bulletin Colors     7. GT Ver.  14.00 - 18.00    ║       │
│        ║                                                             ║       │
│        ║    8. Clear Screen Prior To Display? [Y]                    ║       │
│        ║                                                             ║       │
│        ║    9. Use 7 or 8 Bit Characters for ASCII Display? [8]      ║       │
│        ║                                                             ║       │
│        ║    A. Exclude Access Levels  NONE                           ║       │
│        ║                                                             ║       │
│        ║    B. Sort Users By:  Ascending By User's Last Name         ║       │
│        ║                                                             ║       │
│        ║      S)ave and Exit   [ESC] Abort and Exit   D)os Shell     ║       │
│        ╚═════════════════════════════════════════════════════════════╝       │
└──────────────────────────────────────────────────────────────────────────────┘
)";

}  // namespace zam::test
