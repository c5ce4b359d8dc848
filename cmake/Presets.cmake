# The presets that ship with the program (resources/presets/*.conf): profiles for the kinds of
# synth that players use. The program finds them at one path relative to itself, as the
# tunings (cmake/Tunings.cmake): installed, bin/ -> share/aerolyre/presets/; in the build tree
# they are copied to the same place relative to src/ and tests/.
include(GNUInstallDirs)
set(AEROLYRE_PRESETS_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../resources/presets)
set(AEROLYRE_PRESETS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/aerolyre/presets)
file(RELATIVE_PATH AEROLYRE_PRESETS_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/aerolyre/presets)
cmake_path(ABSOLUTE_PATH AEROLYRE_PRESETS_FROM_PROGRAM BASE_DIRECTORY ${CMAKE_BINARY_DIR}/src
           NORMALIZE OUTPUT_VARIABLE AEROLYRE_PRESETS_BUILD_DIR)

file(GLOB AEROLYRE_PRESET_FILES CONFIGURE_DEPENDS ${AEROLYRE_PRESETS_SOURCE}/*.conf)
set(copied_presets)
foreach(preset IN LISTS AEROLYRE_PRESET_FILES)
    cmake_path(GET preset FILENAME name)
    add_custom_command(OUTPUT ${AEROLYRE_PRESETS_BUILD_DIR}/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy ${preset} ${AEROLYRE_PRESETS_BUILD_DIR}/${name}
                       DEPENDS ${preset})
    list(APPEND copied_presets ${AEROLYRE_PRESETS_BUILD_DIR}/${name})
endforeach()
add_custom_target(aerolyre_presets ALL DEPENDS ${copied_presets})
