// What a bulletin run shows on the console, from the first window to the
// closing one.  No screen waits for a key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace zam::bulletin {

// The whole 80x25 screen, two bytes a cell, as taken before the standby line.
using ScreenSave = std::array<std::uint8_t, 2 * platform::screen_cols * platform::screen_rows>;

// The user file cannot be opened: the red window naming dos_path, with the
// hint to check the LAN path (used_lan_path) or GTPATH.  Ends the process
// with exit code 1.
[[noreturn]] void show_open_failure(const std::string& dos_path, bool used_lan_path);

// Neither bulletin can be written: one line at the cursor, exit code 0.
[[noreturn]] void show_nothing_to_do();

// Backdrop, hidden cursor, standby window with its title; returns the screen
// as it is then, and adds the standby line.
ScreenSave show_opening_screens();

// The examining window with its heading; the cursor is left on its name row.
void show_examining_window();

// The name of the record being examined, centred on the examining window's
// name row, replacing the one before.
void show_examined_user(std::string_view user_name);

// Puts the saved screen back, writes the summary with the count into the
// standby window, opens the closing window and ends the process with exit
// code 0, the screen left as it is.
[[noreturn]] void show_closing_screens(std::int16_t users_added, const ScreenSave& save);

}  // namespace zam::bulletin
