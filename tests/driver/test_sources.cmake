# The sources of the test programs that the Windows build runs too (tests/windows), named once
# for both builds; the Windows build leaves out those listed as POSIX-only.
set(driver_unit_tests_sources
  command_words_test.cpp
  first_run_notice_test.cpp
  run_options_test.cpp
)
