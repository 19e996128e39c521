# Every test carries one or more of these labels, so that a stage of scripts/check (and anyone at
# the keyboard: ctest -L unit) picks its tests by what they are rather than by their names:
#   unit     in the test process, in memory or on temporary files; no program run
#   program  runs the real zam or zamcfg (or a script around them) as a child
#   pty      drives a program in a pseudo-terminal, read back through libvterm
#   tmux     drives a program in a real tmux terminal
#   fault    damaged, hostile and huge inputs, full disks, kills, other users
#   threads  exercises code that runs threads, or programs that do (the ThreadSanitizer stage)
#   wine     the Windows build, under Wine
#   browser  the web page in headless Chromium
# scripts/check-labels fails on a test with none of them.
set(ZAM_TEST_LABELS unit program pty tmux fault threads wine browser)

function(zam_check_labels)
  foreach(label IN LISTS ARGN)
    if(NOT label IN_LIST ZAM_TEST_LABELS)
      message(FATAL_ERROR "unknown test label ${label} (cmake/zam_tests.cmake lists them)")
    endif()
  endforeach()
endfunction()

# zam_gtest(TARGET LABELS label... [NO_PRETTY_VALUES] [DISCOVERY_TIMEOUT s] [PROPERTIES ...])
# Discovers the GoogleTest cases of TARGET when ctest runs, each with the labels.  gtest_discover_tests
# cannot pass a list through its PROPERTIES, so the labels are set by an include file of our own
# that ctest reads after the discovered tests (from their TARGET_TESTS list).
function(zam_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_PRETTY_VALUES" "DISCOVERY_TIMEOUT"
                        "LABELS;PROPERTIES")
  if(NOT arg_LABELS OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zam_gtest(${target} LABELS ...): ${arg_UNPARSED_ARGUMENTS}")
  endif()
  zam_check_labels(${arg_LABELS})
  set(options "")
  if(arg_NO_PRETTY_VALUES)
    list(APPEND options NO_PRETTY_VALUES)
  endif()
  if(arg_DISCOVERY_TIMEOUT)
    list(APPEND options DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT})
  endif()
  if(arg_PROPERTIES)
    list(APPEND options PROPERTIES ${arg_PROPERTIES})
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_LIST ${target}_TESTS ${options})
  set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
  file(WRITE "${labels_file}"
       "if(${target}_TESTS)\n"
       "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${arg_LABELS}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()

# zam_labels(TEST... LABELS label...): the labels of tests made with add_test.
function(zam_labels)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "LABELS")
  zam_check_labels(${arg_LABELS})
  set_tests_properties(${arg_UNPARSED_ARGUMENTS} PROPERTIES LABELS "${arg_LABELS}")
endfunction()
