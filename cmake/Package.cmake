# A Debian package of what Install.cmake installs: `cpack -G DEB` in the build tree.
# Library dependencies come from dpkg-shlibdeps; the SoundFont that the built-in synth
# loads is not a library, so it is declared by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME aerolyre)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Aerolyre developers")
set(CPACK_PACKAGE_CONTACT "The Aerolyre developers <aerolyre@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The synopsis is the project description, which starts without an article as Debian wants;
# the long one in lines of at most 80 characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Aerolyre turns the mouse into a continuous-pitch MIDI instrument. Press, drag
and release on the board and one note sounds: its pitch glides with the
horizontal position through pitch bend, and its loudness follows the vertical
position through expression.
.
It sounds out of the box through a built-in General MIDI synthesizer and plays
any ALSA or JACK MIDI output port.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/aerolyre/aerolyre)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# FluidSynth is opened at run time, so shlibdeps does not see it: libfluidsynth.so.3 comes
# from the package libfluidsynth3.
string(REGEX REPLACE "^libfluidsynth\\.so\\." "libfluidsynth" fluidsynth_package
       "${AEROLYRE_FLUIDSYNTH_SONAME}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${fluidsynth_package}, timgm6mb-soundfont | fluid-soundfont-gm")
# The window asks for a Japanese UI font and falls back to it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")

# What Debian wants of every package in /usr/share/doc/aerolyre: the copyright in its
# machine-readable format, its terms taken from LICENSE so that the two never differ, and the
# Debian changelog, compressed to the same bytes on every build (gzip -n: no name, no time).
set(AEROLYRE_DEBIAN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../resources/debian)
set(AEROLYRE_DEBIAN_DIR ${CMAKE_BINARY_DIR}/debian)
set(AEROLYRE_DEBIAN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set(licence_file ${CMAKE_CURRENT_LIST_DIR}/../LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${licence_file})
file(READ ${licence_file} licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
    message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\" followed by its terms")
endif()
set(AEROLYRE_COPYRIGHT "${CMAKE_MATCH_1}")
# The terms as the format writes them: each line indented, an empty line as " .".
string(REPLACE "\n" "\n " AEROLYRE_LICENSE_TERMS " ${CMAKE_MATCH_2}")
string(REPLACE "\n \n" "\n .\n" AEROLYRE_LICENSE_TERMS "${AEROLYRE_LICENSE_TERMS}")
configure_file(${AEROLYRE_DEBIAN_SOURCE}/copyright.in ${AEROLYRE_DEBIAN_DIR}/copyright @ONLY)

find_program(AEROLYRE_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${AEROLYRE_DEBIAN_DIR}/changelog.gz
                   COMMAND ${CMAKE_COMMAND} -E copy ${AEROLYRE_DEBIAN_SOURCE}/changelog
                           ${AEROLYRE_DEBIAN_DIR}/changelog
                   COMMAND ${AEROLYRE_GZIP} -9nf ${AEROLYRE_DEBIAN_DIR}/changelog
                   DEPENDS ${AEROLYRE_DEBIAN_SOURCE}/changelog VERBATIM)
add_custom_target(aerolyre_debian_changelog ALL DEPENDS ${AEROLYRE_DEBIAN_DIR}/changelog.gz)
install(FILES ${AEROLYRE_DEBIAN_DIR}/copyright ${AEROLYRE_DEBIAN_DIR}/changelog.gz
        DESTINATION ${AEROLYRE_DEBIAN_DOC_DIR})

include(CPack)
