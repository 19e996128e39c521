// A small program that draws through the console, for the terminal and
// headless tests: control bytes in cells, bright and blinking colours, every
// colour, and a key loop that shows each key code.
//
//   q       end (exit 0)
//   b       a tone sequence: two tones, then silence
//   a       abort() (a crash)
//   s       hand the terminal over as for a child shell, read one line in
//           cooked mode, then take it back
//   other   shown as "key XXXX" on row 20
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/backend/end_process.h"
#include "platform/backend/keyboard.h"
#include "platform/backend/speaker.h"
#include "platform/console/console.h"
#include "platform/files/program_file.h"

namespace {

using zam::platform::Cell;

// Bytes that would drive a terminal if they reached it raw.
const std::uint8_t hostile_bytes[] = {0x1B, '[',  '2',  'J',  0x1B, ']',  '0',  ';',  'x',
                                      0x9B, '3',  '1',  'm',  0x00, 0x01, 0x0E, 0x0F, 0x7F,
                                      0x84, 0x90, 0x07, 0x08, 0x0A, 0x0D, 0x09, 0x1B, 'c'};

void draw() {
  auto& con = zam::platform::console();
  con.put_text("console probe");
  // Row 3: the hostile bytes as cells.
  for (std::size_t i = 0; i < sizeof hostile_bytes; ++i) {
    con.set_cell(static_cast<int>(i) + 1, 3, Cell{hostile_bytes[i], 0x07});
  }
  // Row 4: written as text, ESC and all (LF, CR, BEL and BS are controls there).
  con.go_to(1, 4);
  con.put_text(
      "\x1B[31mX\x1B"
      "c\x0E\x0F");
  // Row 5: blinking yellow on blue; row 6: yellow on red.
  con.go_to(1, 5);
  con.set_text_colour(14 + 128);
  con.set_background(1);
  con.put_text("BRIGHT");
  con.go_to(1, 6);
  con.set_text_colour(14);
  con.set_background(4);
  con.put_text("RED");
  // Row 7: text colours 0-15 on light grey; row 8: backgrounds 0-7 under white.
  for (int c = 0; c < 16; ++c) {
    con.set_cell(c + 1, 7, Cell{'#', static_cast<std::uint8_t>(0x70 | c)});
  }
  for (int b = 0; b < 8; ++b) {
    con.set_cell(b + 1, 8, Cell{'#', static_cast<std::uint8_t>((b << 4) | 0x0F)});
  }
  // The bottom-right cell, which must not scroll the terminal.
  con.set_cell(80, 25, Cell{'Z', 0x07});
  con.set_attribute(0x07);
  con.go_to(1, 10);
}

}  // namespace

int main(int argc, char** argv) {
  static_cast<void>(argc);
  zam::platform::init_program_path(argv[0]);
  draw();
  auto& con = zam::platform::console();
  for (;;) {
    const std::uint16_t key = zam::platform::wait_key();
    switch (key & 0xFF) {
      case 'q':
        con.go_to(1, 22);
        con.put_text("bye");
        zam::platform::end_process(0);
      case 'b':
        zam::platform::sound(440);
        zam::platform::delay(20);
        zam::platform::sound(880);
        zam::platform::delay(20);
        zam::platform::nosound();
        break;
      case 'a':
        std::abort();
      case 's': {
        if (zam::platform::backend().suspend({})) {
          char line[64];
          const ssize_t ignored = read(0, line, sizeof line);
          static_cast<void>(ignored);
          zam::platform::backend().resume();
        }
        break;
      }
      default:
        break;
    }
    con.go_to(1, 20);
    con.print("key %04X", key);
    con.go_to(1, 10);
  }
}
