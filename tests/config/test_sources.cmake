# The sources of the test programs that the Windows build runs too (tests/windows), named once
# for both builds; the Windows build leaves out those listed as POSIX-only.
set(config_tests_sources
  config_record_test.cpp
  program_marker_test.cpp
  record_text_test.cpp
  saved_settings_test.cpp
  trailer_test.cpp
  zamcfg_test.cpp
)
set(config_tests_posix_only
  # the built programs run as children through fork, with rlimits and other uids
  program_marker_test.cpp
  trailer_test.cpp
  zamcfg_test.cpp
)
