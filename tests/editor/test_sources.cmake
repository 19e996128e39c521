# The sources of the test programs that the Windows build runs too (tests/windows), named once
# for both builds; the Windows build leaves out those listed as POSIX-only.
set(editor_tests_sources
  colour_editor_test.cpp
  dos_shell_test.cpp
  full_visit_test.cpp
  main_screen_test.cpp
  pickers_test.cpp
  value_prompts_test.cpp
)
set(editor_tests_posix_only
  # /bin/sh scripts stand in for the command interpreter
  dos_shell_test.cpp
)
