# SPDX-FileCopyrightText: 2026 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The program's version: project(VERSION), followed by `git describe` when
# built from a checkout. Written at every build into MidiVersion.cpp (only
# when it changes), so that a new commit shows without configuring again.
add_custom_target(midi_version_source
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DOUTPUT=${PROJECT_BINARY_DIR}/generated/MidiVersion.cpp -P ${PROJECT_SOURCE_DIR}/cmake/WriteVersion.cmake
  BYPRODUCTS ${PROJECT_BINARY_DIR}/generated/MidiVersion.cpp
  COMMENT "Version of the programs"
  VERBATIM)
add_library(midi_version STATIC ${PROJECT_BINARY_DIR}/generated/MidiVersion.cpp ${PROJECT_SOURCE_DIR}/platform/MidiVersion.h)
add_dependencies(midi_version midi_version_source)
target_include_directories(midi_version PUBLIC ${PROJECT_SOURCE_DIR}/platform)
