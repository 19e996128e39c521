# Runs at build time (cmake -P): writes OUTPUT, the manual page MANUAL as
# plain UTF-8 text with CR LF line ends, for a Windows reader that has no man.
# GROFF is the groff to run.
execute_process(
  COMMAND "${GROFF}" -man -rHY=0 -Tutf8 -P-cbou "${MANUAL}"
  OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE why)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff could not format ${MANUAL}: ${why}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
