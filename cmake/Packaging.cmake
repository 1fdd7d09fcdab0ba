# SPDX-FileCopyrightText: 2026 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
#
# What a package holds besides the programs: man pages and shell completions
# made from the programs' own --help at build time (so they cannot drift from
# it), the AppStream metainfo, the copyright and changelog; and CPack's Debian
# package. The target midi_programs builds everything `cmake --install` installs.
include(GNUInstallDirs)

set(midi_programs)
foreach(program midi midisearch midicatalogue)
  if(TARGET ${program})
    list(APPEND midi_programs ${program})
  endif()
endforeach()

set(midi_generated)
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)
set(man_dir ${PROJECT_BINARY_DIR}/man)
set(completion_dir ${PROJECT_BINARY_DIR}/completions)
foreach(program ${midi_programs})
  if(HELP2MAN)
    # midicatalogue's --help-all shows the options of its subcommands too.
    set(help_option --help)
    if(program STREQUAL "midicatalogue")
      set(help_option --help-all)
    endif()
    set(description "the MIDI tune catalogue and melody search")
    if(program STREQUAL "midisearch")
      set(description "find the MIDI files that contain a melody")
    elseif(program STREQUAL "midicatalogue")
      set(description "the MIDI tune catalogue on the command line")
    endif()
    add_custom_command(
      OUTPUT ${man_dir}/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              ${HELP2MAN} --no-info --no-discard-stderr --section=1 --help-option=${help_option}
              --version-string=${PROJECT_VERSION} --name=${description}
              --output=${man_dir}/${program}.1 $<TARGET_FILE:${program}>
      COMMAND ${GZIP} -9nf ${man_dir}/${program}.1
      DEPENDS ${program}
      COMMENT "Man page of ${program}"
      VERBATIM)
    list(APPEND midi_generated ${man_dir}/${program}.1.gz)
    install(FILES ${man_dir}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  add_custom_command(
    OUTPUT ${completion_dir}/${program} ${completion_dir}/_${program} ${completion_dir}/${program}.fish
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/make-completions.sh $<TARGET_FILE:${program}> ${program} ${completion_dir}
    DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/make-completions.sh
    COMMENT "Shell completions of ${program}"
    VERBATIM)
  list(APPEND midi_generated ${completion_dir}/${program} ${completion_dir}/_${program} ${completion_dir}/${program}.fish)
  install(FILES ${completion_dir}/${program} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${completion_dir}/_${program} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  install(FILES ${completion_dir}/${program}.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endforeach()
if(NOT HELP2MAN)
  message(WARNING "help2man not found: no man pages (install the package help2man)")
endif()

add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
  COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/res/packaging/changelog > ${PROJECT_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/res/packaging/changelog
  COMMENT "Changelog"
  VERBATIM)
list(APPEND midi_generated ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_target(midi_programs ALL DEPENDS ${midi_programs} ${midi_generated})

set(midi_docdir ${CMAKE_INSTALL_DATADIR}/doc/midi)
install(FILES ${PROJECT_SOURCE_DIR}/res/packaging/copyright DESTINATION ${midi_docdir})
install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${midi_docdir})
install(FILES ${PROJECT_SOURCE_DIR}/res/org.example.midi.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package: cpack -G DEB in the build folder (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME midi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The MIDI authors")
set(CPACK_PACKAGE_CONTACT "The MIDI authors <midi@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of MIDI tunes and melody search")
set(CPACK_PACKAGE_DESCRIPTION "MIDI keeps a catalogue of the tunes in a collection of MIDI files (title,
composer, file, comments, genre, style) in an SQLite file or a PostgreSQL
database reached through ODBC, and finds the MIDI files that contain a
melody typed as note names: in every key, without harmony notes, or with a
few wrong notes, showing where in each file the melody is and playing it.
The command-line tools midisearch and midicatalogue do the same from a
terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/midi")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not say: the ODBC driver of the default catalogue and
# the tool that registers drivers, the SVG plugin for the icon, a SoundFont,
# and the audio libraries a search by ear opens when it first needs them
# (libsndfile, aubio: not linked, so not seen by dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsqliteodbc, odbcinst, unixodbc, libqt6svg6, timgm6mb-soundfont | fluid-soundfont-gm, libsndfile1, libaubio5")
# Qt's own texts (Ctrl, standard buttons) in the desktop's language; the
# sound server that Qt Multimedia records a sung tune through (its PulseAudio
# protocol, which PipeWire speaks too). Qt Multimedia's backends (FFmpeg and
# GStreamer plugins) come with libqt6multimedia6, which the program links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, pipewire-pulse | pulseaudio")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-postgresql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
