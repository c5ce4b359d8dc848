# The tunings that ship with the program (resources/tunings/*.scl). The program finds them at
# one path relative to itself: installed, bin/ -> share/aerolyre/tunings/; in the build tree
# they are copied to the same place relative to src/ and tests/, so that a build that is not
# installed offers them too.
include(GNUInstallDirs)
set(AEROLYRE_TUNINGS_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../resources/tunings)
set(AEROLYRE_TUNINGS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/aerolyre/tunings)
file(RELATIVE_PATH AEROLYRE_TUNINGS_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/aerolyre/tunings)
cmake_path(ABSOLUTE_PATH AEROLYRE_TUNINGS_FROM_PROGRAM BASE_DIRECTORY ${CMAKE_BINARY_DIR}/src
           NORMALIZE OUTPUT_VARIABLE AEROLYRE_TUNINGS_BUILD_DIR)

file(GLOB AEROLYRE_TUNING_FILES CONFIGURE_DEPENDS ${AEROLYRE_TUNINGS_SOURCE}/*.scl)
set(copied_tunings)
foreach(tuning IN LISTS AEROLYRE_TUNING_FILES)
    cmake_path(GET tuning FILENAME name)
    add_custom_command(OUTPUT ${AEROLYRE_TUNINGS_BUILD_DIR}/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy ${tuning} ${AEROLYRE_TUNINGS_BUILD_DIR}/${name}
                       DEPENDS ${tuning})
    list(APPEND copied_tunings ${AEROLYRE_TUNINGS_BUILD_DIR}/${name})
endforeach()
add_custom_target(aerolyre_tunings ALL DEPENDS ${copied_tunings})
