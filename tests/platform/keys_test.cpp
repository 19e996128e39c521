/*
 * Compares the named key codes with their literal values. The high byte is the scan code and the
 * low byte the character: typed('s') and typed('S') share scan code 0x1F and differ in 0x73 and
 * 0x53, while Alt and function keys have character 0.
 */
#include "platform/backend/keys.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zam::platform {
namespace {

// The names stand for the codes a PC BIOS gives; the other tests speak in
// names, so the codes themselves are pinned here, once per family.
TEST(KeyNames, AreTheBiosCodes) {
  // F11 and F12 do not continue the run of F1 to F10, so each modifier has a case beyond 10.
  // Counting on from shift_f(1) = 0x5400 would put shift_f(12) at 0x5F00, not 0x8800. The keypad's
  // 8 shares scan code 0x48 with up and is told apart only by its character, 0x38.
  struct Case {
    const char* name;
    std::uint16_t code;
    std::uint16_t bios;
  };
  // clang-format off
  const Case cases[] = {
      {"typed('s')",    key::typed('s'),     0x1F73},
      {"typed('S')",    key::typed('S'),     0x1F53},
      {"typed('1')",    key::typed('1'),     0x0231},
      {"typed(' ')",    key::typed(' '),     0x3920},
      {"typed('~')",    key::typed('~'),     0x297E},
      {"typed('/')",    key::typed('/'),     0x352F},
      {"ctrl('a')",     key::ctrl('a'),      0x1E01},
      {"ctrl('z')",     key::ctrl('z'),      0x2C1A},
      {"alt_r",         key::alt_r,          0x1300},
      {"alt('1')",      key::alt('1'),       0x7800},
      {"alt('=')",      key::alt('='),       0x8300},
      {"alt('[')",      key::alt('['),       0x1A00},
      {"character(0x82)", key::character(0x82), 0x0082},
      {"f1",            key::f1,             0x3B00},
      {"f10",           key::f10,            0x4400},
      {"f11",           key::f11,            0x8500},
      {"f12",           key::f12,            0x8600},
      {"shift_f(1)",    key::shift_f(1),     0x5400},
      {"shift_f(12)",   key::shift_f(12),    0x8800},
      {"ctrl_f(10)",    key::ctrl_f(10),     0x6700},
      {"ctrl_f(11)",    key::ctrl_f(11),     0x8900},
      {"alt_f(1)",      key::alt_f(1),       0x6800},
      {"alt_f(12)",     key::alt_f(12),      0x8C00},
      {"esc",           key::esc,            0x011B},
      {"enter",         key::enter,          0x1C0D},
      {"up",            key::up,             0x4800},
      {"keypad_8",      key::keypad_8,       0x4838},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(c.code, c.bios) << c.name;
  }
}

}  // namespace
}  // namespace zam::platform
