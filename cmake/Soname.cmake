# SPDX-FileCopyrightText: 2027 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
# midi_soname(PREFIX NAME OUT): the soname of the library NAME, found in the
# folders pkg_check_modules(PREFIX ...) gave, into OUT: the name a library
# opened when first needed (CSharedLibrary) is opened by.
function(midi_soname prefix name out)
  find_library(MIDI_${name}_LIBRARY_PATH NAMES ${name} HINTS ${${prefix}_LIBRARY_DIRS} REQUIRED)
  file(REAL_PATH "${MIDI_${name}_LIBRARY_PATH}" real)
  execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${real}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  string(REGEX MATCH "SONAME +([^ \n]+)" found "${dynamic}")
  set(soname "${CMAKE_MATCH_1}")
  if(failed OR NOT soname)
    message(FATAL_ERROR "${real} names no soname")
  endif()
  set(${out} "${soname}" PARENT_SCOPE)
endfunction()
