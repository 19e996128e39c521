# The sources of the test programs that the Windows build runs too (tests/windows), named once
# for both builds.
set(gt_tests_sources
  gt_home_test.cpp
  user_file_test.cpp
)
