# Installs the examples of contrib/ with the program's path in them replaced by
# the installed program's, which is known only when the install runs (the
# prefix may be given then: cmake --install b --prefix ~/.local).  The files in
# contrib/ name the default, /usr/local/bin/zam, so that they work as they
# stand after a default install.
# Set by the install(CODE) that includes this: ZAM_CONTRIB_FILES (full paths),
# ZAM_CONTRIB_BINDIR, ZAM_CONTRIB_DOCDIR (relative to the prefix or absolute),
# ZAM_CONTRIB_STAGE (a folder of the build tree for the configured copies).
cmake_policy(VERSION 3.25)
foreach(dir_var ZAM_CONTRIB_BINDIR ZAM_CONTRIB_DOCDIR)
  if(IS_ABSOLUTE "${${dir_var}}")
    set(${dir_var}_FULL "${${dir_var}}")
  else()
    set(${dir_var}_FULL "${CMAKE_INSTALL_PREFIX}/${${dir_var}}")
  endif()
endforeach()
set(ZAM_PROGRAM "${ZAM_CONTRIB_BINDIR_FULL}/zam")
file(REMOVE_RECURSE "${ZAM_CONTRIB_STAGE}")
set(staged "")
foreach(source IN LISTS ZAM_CONTRIB_FILES)
  get_filename_component(name "${source}" NAME)
  file(READ "${source}" text)
  string(REPLACE "/usr/local/bin/zam" "@ZAM_PROGRAM@" text "${text}")
  file(CONFIGURE OUTPUT "${ZAM_CONTRIB_STAGE}/${name}" CONTENT "${text}" @ONLY)
  list(APPEND staged "${ZAM_CONTRIB_STAGE}/${name}")
endforeach()
# file(INSTALL) adds DESTDIR and the install manifest as install(FILES) would.
file(INSTALL DESTINATION "${ZAM_CONTRIB_DOCDIR_FULL}" TYPE FILE FILES ${staged})
