# The sources of the test programs that the Windows build runs too (tests/windows), named once
# for both builds; the Windows build leaves out those listed as POSIX-only.
set(bulletin_unit_tests_sources
  bulletin_rows_test.cpp
  days_since_test.cpp
  ordered_queue_test.cpp
  selection_test.cpp
  user_sort_test.cpp
)
set(bulletin_run_tests_sources
  bulletin_files_test.cpp
  run_bulletins_test.cpp
  run_renditions_test.cpp
  run_screens_test.cpp
)
set(bulletin_run_tests_posix_only
  # mode bits and /dev/null
  run_bulletins_test.cpp
  # the picture is read back with libpng, which the Windows build does not have
  run_renditions_test.cpp
)
set(rendition_unit_tests_sources
  renditions/ansi_interpreter_test.cpp
  renditions/canonical_ansi_test.cpp
  renditions/golden_boards.cpp
  renditions/html_rendition_test.cpp
  renditions/iso_date_test.cpp
  renditions/json_rendition_test.cpp
  renditions/list_facts_test.cpp
  renditions/utf8_rendition_test.cpp
)
