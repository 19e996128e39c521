/*
 * Passes main's arguments on to run_program, which ends the process itself.
 */
#include "driver/driver.h"

int main(int argc, char** argv) {
  zam::driver::run_program(argc, argv);
}
