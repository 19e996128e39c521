# The sources of the test programs that the Windows build runs too (tests/windows), named once
# for both builds.
set(textwin_tests_sources
  colour_text_test.cpp
  popup_test.cpp
  text_window_test.cpp
)
