# Runs at install time, twice: before the new zam is copied into place
# (ZAM_CARRY_STEP "keep") and after it, and after --strip (ZAM_CARRY_STEP
# "restore").  The settings live in a trailer at the end of the program
# file, which a plain copy of the new build, or strip, would lose; so the
# file being replaced is kept aside when it holds settings, and zamcfg copy
# puts them into the newly installed file.
#
# Set by the install rule: ZAM_CARRY_STEP, ZAM_CARRY_PROGRAM (the installed
# zam, relative to the prefix unless absolute), ZAM_CARRY_ZAMCFG (the
# zamcfg just built), ZAM_CARRY_EMULATOR (to run it when cross-compiling)
# and ZAM_CARRY_DIR (where the old file waits).

if(IS_ABSOLUTE "${ZAM_CARRY_PROGRAM}")
  set(program "$ENV{DESTDIR}${ZAM_CARRY_PROGRAM}")
else()
  set(program "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ZAM_CARRY_PROGRAM}")
endif()
set(kept "${ZAM_CARRY_DIR}/zam-being-replaced")

if(ZAM_CARRY_STEP STREQUAL "keep")
  # A file kept by an install that stopped before its restore step stays,
  # unless the installed file holds settings of its own by now.
  if(NOT EXISTS "${program}")
    return()
  endif()
  execute_process(
    COMMAND ${ZAM_CARRY_EMULATOR} "${ZAM_CARRY_ZAMCFG}" show "${program}"
    RESULT_VARIABLE shown OUTPUT_QUIET ERROR_VARIABLE why)
  if(shown EQUAL 0)
    file(MAKE_DIRECTORY "${ZAM_CARRY_DIR}")
    file(COPY_FILE "${program}" "${kept}")
  elseif(NOT shown EQUAL 1)
    # 1 is "no stored settings"; anything else is worth a word.
    string(STRIP "${why}" why)
    message(WARNING "Cannot read the settings in ${program}: ${why}")
  endif()
elseif(ZAM_CARRY_STEP STREQUAL "restore")
  if(NOT EXISTS "${kept}")
    return()
  endif()
  # An up-to-date file is not copied, and then nothing was lost.
  file(SHA256 "${kept}" kept_hash)
  file(SHA256 "${program}" program_hash)
  if(kept_hash STREQUAL program_hash)
    file(REMOVE "${kept}")
    return()
  endif()
  execute_process(
    COMMAND ${ZAM_CARRY_EMULATOR} "${ZAM_CARRY_ZAMCFG}" copy "${kept}" "${program}"
    RESULT_VARIABLE copied ERROR_VARIABLE why)
  if(copied EQUAL 0)
    file(REMOVE "${kept}")
    message(STATUS "Settings carried over: the new ${program} holds the settings of the file it replaced")
  else()
    string(STRIP "${why}" why)
    message(FATAL_ERROR "The settings of the old ${program} were not carried over: ${why}\n"
                        "They are kept in ${kept}; carry them with: zamcfg copy ${kept} ${program}")
  endif()
else()
  message(FATAL_ERROR "carry_settings.cmake: unknown step \"${ZAM_CARRY_STEP}\"")
endif()
