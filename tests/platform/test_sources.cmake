# The sources of the test programs that the Windows build runs too (tests/windows), named once
# for both builds; the Windows build leaves out those listed as POSIX-only.
set(platform_console_tests_sources
  ansi_frame_test.cpp
  control_escapes_test.cpp
  console_keys_test.cpp
  console_test.cpp
  cp437_test.cpp
  damage_map_test.cpp
  frame_pacer_test.cpp
  headless_backend_test.cpp
  key_parser_test.cpp
  keyboard_test.cpp
  keys_test.cpp
  memory_backend_test.cpp
  terminal_backend_test.cpp
)
set(platform_console_tests_posix_only
  # termios, pipes and poll
  headless_backend_test.cpp
  memory_backend_test.cpp
  terminal_backend_test.cpp
)
