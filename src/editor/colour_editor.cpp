/*
 * Lets the operator step the ten colours of the ANSI bulletin while a sample of it shows the
 * effect. run_colour_editor sets up the windows and then loops: draw the whole preview, wait for a
 * key, let apply_colour_key change the slots. The loop works directly on the live record's array,
 * so a change counts at once and ESC does not take it back. The preview is built from short runs
 * of text through PreviewWriter, which looks up the slots as it writes.
 */
#include "editor/colour_editor.h"

#include <string>

#include "editor/editor_keys.h"
#include "platform/backend/keyboard.h"
#include "platform/console/console.h"
#include "textwin/popup.h"
#include "textwin/style.h"

namespace zam::editor {

using namespace textwin::style;

namespace {

using Colours = std::array<std::int16_t, config::colour_slot_count>;

// Code page 437 glyphs of the preview.
constexpr char single_vertical = '\xB3';
constexpr char double_horizontal = '\xCD';
constexpr char top_left = '\xD5';
constexpr char top_right = '\xB8';
constexpr char bottom_left = '\xD4';
constexpr char bottom_right = '\xBE';
constexpr char left_join = '\xC6';
constexpr char right_join = '\xB5';
constexpr char top_join = '\xD1';
constexpr char bottom_join = '\xCF';
constexpr char full_block = '\xDB';
constexpr char upper_half_block = '\xDF';

// The count must not be negative: the cast would turn -1 into an enormous length.
std::string repeat(int count, char ch) {
  return std::string(static_cast<std::size_t>(count), ch);
}

// Writes to the console's current output window and keeps a reference to the slots, not a copy, so
// the array must outlive the writer.
class PreviewWriter {
 public:
  explicit PreviewWriter(const Colours& colours) : colours_(colours) {}

  // Writes text in the colours of a foreground slot on a background slot.
  void segment(const std::string& text,
               config::ColourSlot foreground,
               config::ColourSlot background) {
    platform::Console& con = platform::console();
    con.set_text_colour(colours_[foreground]);
    con.set_background(colours_[background]);
    con.put_text(text);
  }
  // Leaves the colours as the last segment set them; the preview uses it just to move to another
  // line.
  void text(const char* text) {
    platform::console().put_text(text);
  }

 private:
  const Colours& colours_;
};

// A row of the table box: the separators after 27, 28 and 10 inner columns,
// and 5 more inner columns in the last.
std::string table_rule(char left, char join, char right) {
  // The widths add up to 75 columns: 27 + 28 + 10 + 5 inside, 3 joins and 2 ends. The box's top
  // line, 73 + 2, must stay equal to it.
  return left + repeat(27, double_horizontal) + join + repeat(28, double_horizontal) + join +
         repeat(10, double_horizontal) + join + repeat(5, double_horizontal) + right;
}

// The texts must come already padded to 27, 28, 10 and 4 columns; nothing here pads or cuts them,
// so another length would push the later bars out of line with table_rule.
void user_row(PreviewWriter& out,
              const char* name,
              const char* town,
              const char* date,
              const char* calls) {
  using namespace config;
  const std::string bar(1, single_vertical);
  out.segment(" ", slot_border, slot_bgnd2);
  out.segment(bar, slot_border, slot_bgnd1);
  out.segment(name, slot_user, slot_bgnd1);
  out.segment(bar, slot_border, slot_bgnd1);
  out.segment(town, slot_home, slot_bgnd1);
  out.segment(bar, slot_border, slot_bgnd1);
  out.segment(date, slot_call, slot_bgnd1);
  out.segment(bar, slot_border, slot_bgnd1);
  out.segment(calls, slot_call, slot_bgnd1);
  // The space fills the fifth column of the calls field. It is a std::string because a literal
  // plus a char would be pointer arithmetic, not joined text.
  out.segment(std::string(" ") + single_vertical, slot_border, slot_bgnd1);
  out.segment(std::string(1, full_block), slot_shadow, slot_bgnd2);
  out.text("\n\r");
}

}  // namespace

void apply_colour_key(std::uint16_t key_code, Colours& colours) {
  if (key_code == key::alt_r) {
    colours = config::default_colours;
    return;
  }
  // Function keys have their scan code in the high byte and zero in the low byte. The low byte is
  // tested too, since a typed character's code could otherwise fall between F1 and F10.
  if (key_code < key::f1 || key_code > key::f10 || (key_code & 0xFF) != 0) {
    return;
  }
  // Neighbouring function keys differ by 0x100, so F3 gives 0x200 >> 8 = 2, the third slot. This
  // needs the slots to be numbered in the order of the F1 to F10 captions.
  const int slot = (key_code - key::f1) >> 8;
  // Text colours run to 15, but the two background slots, which come last, stop at 7.
  const int top = slot < config::slot_bgnd1 ? 15 : 7;
  std::int16_t& value = colours[static_cast<std::size_t>(slot)];
  // With a top of 15, 14 becomes 15 and 15 becomes 0; with a top of 7, a stored 12 also goes to 0.
  value = value > top - 1 ? 0 : static_cast<std::int16_t>(value + 1);
}

void draw_colour_preview(const Colours& colours) {
  using namespace config;
  platform::Console& con = platform::console();
  // Set before the clear, so that the blank area takes the BGnd2 colour the boxes and shadows are
  // drawn on.
  con.set_background(colours[slot_bgnd2]);
  con.clear_window();

  PreviewWriter out(colours);
  const std::string bar(1, single_vertical);
  const std::string block(1, full_block);
  // With its two corners the title box is 57 columns wide. The row of text below must match: 2 +
  // 17 + 17 + 20 + 1 = 57.
  const std::string title_rule = repeat(55, double_horizontal);

  out.text("\n\n\n");
  // The title box, rows 4 to 7.
  out.segment(repeat(13, ' '), slot_border, slot_bgnd2);
  out.segment(top_left + title_rule + top_right, slot_border, slot_bgnd1);
  out.text("\n\r");

  out.segment(repeat(13, ' '), slot_border, slot_bgnd2);
  out.segment(bar + " ", slot_border, slot_bgnd1);
  out.segment("New Users Joining", slot_headr, slot_bgnd1);
  out.segment(" The Unknown BBS ", slot_bbs_name, slot_bgnd1);
  out.segment("In The Past 30 Days ", slot_headr, slot_bgnd1);
  out.segment(bar, slot_border, slot_bgnd1);
  out.segment(block, slot_shadow, slot_bgnd2);
  out.text("\n\r");

  out.segment(repeat(13, ' '), slot_border, slot_bgnd2);
  out.segment(bottom_left + title_rule + bottom_right, slot_border, slot_bgnd1);
  out.segment(block, slot_shadow, slot_bgnd2);
  out.text("\n\r");

  // The shadow falls to the right and below: 21 + 50 = 71 columns, which ends under the block
  // after the box, at 13 + 57 + 1 = 71.
  out.segment(repeat(21, ' ') + repeat(50, upper_half_block), slot_shadow, slot_bgnd2);
  out.text("\n\n\r");

  // The table box, rows 9 to 15.
  out.segment(" ", slot_shadow, slot_bgnd2);
  out.segment(top_left + repeat(73, double_horizontal) + top_right, slot_border, slot_bgnd1);
  out.text("\n\r");

  out.segment(" ", slot_border, slot_bgnd2);
  out.segment(bar + repeat(8, ' '), slot_border, slot_bgnd1);
  out.segment("Callers Name                 Calling From        First Call Calls", slot_subject,
              slot_bgnd1);
  out.segment(bar, slot_border, slot_bgnd1);
  out.text("\n\r");

  out.segment(" ", slot_border, slot_bgnd2);
  out.segment(table_rule(left_join, top_join, right_join), slot_border, slot_bgnd1);
  out.segment(block, slot_shadow, slot_bgnd2);
  out.text("\n\r");

  user_row(out, " Cornelius Fairwater       ", " Bucksnort, TN              ", "  6-27-92 ",
           "  10");
  user_row(out, " Henrietta Wobblesworth    ", " Bungjoshelville Egypt      ", "  6-01-92 ",
           "   2");

  out.segment(" ", slot_shadow, slot_bgnd2);
  out.segment(table_rule(bottom_left, bottom_join, bottom_right), slot_border, slot_bgnd1);
  out.segment(block, slot_shadow, slot_bgnd2);
  out.text("\n\r");

  // Ends in column 18 + 59 = 77, under the blocks at 1 + 75 + 1 = 77, so the lines stay inside the
  // 78 columns of the window.
  out.segment(repeat(18, ' ') + repeat(59, upper_half_block), slot_shadow, slot_bgnd2);
}

void run_colour_editor(EditorWindows& windows) {
  platform::Console& con = platform::console();
  textwin::popup_window(1, 21, 80, 25, blue, white, single_frame, no_shadow);
  textwin::centred_line("Use F1 thru F10 to change Colors   [ESC] To Exit   ALT-R Reset Colors\n");
  con.set_text_colour(14);
  textwin::centred_line(
      " F1      F2      F3      F4      F5      F6      F7      F8      F9     F10\n");
  textwin::centred_line(
      "Headr BBS Name Subject  User    Home    Call   Border  Shadow  BGnd1   BGnd2");
  textwin::popup_window(1, 1, 80, 20, black, white, no_frame, no_shadow);
  // Has to be the last window opened before the loop, because the preview clears and fills
  // whichever output window is current.
  textwin::popup_window(1, 2, 80, 20, black, white, single_frame, no_shadow);

  Colours& colours = config::live_config().colours;
  std::uint16_t pressed = 0;
  while (pressed != key::esc) {
    con.set_cursor_shape(platform::CursorShape::hidden);
    draw_colour_preview(colours);
    pressed = platform::wait_key();
    // ESC passes through here as well and changes nothing; the loop condition then ends the loop.
    apply_colour_key(pressed, colours);
  }

  draw_backdrop();
  textwin::window_show(windows.main_window);
}

}  // namespace zam::editor
