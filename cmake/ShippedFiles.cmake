# The files that ship with the program in one folder of resources/: the tunings (*.scl) and
# the presets (*.conf). The program finds each folder at one path relative to itself:
# installed, bin/ -> share/aerolyre/FOLDER/; in the build tree the files are copied to the
# same place relative to src/ and tests/, so that a build that is not installed offers them
# too.
include(GNUInstallDirs)

# aerolyre_ship_files(FOLDER GLOB): the files resources/FOLDER/GLOB, copied by the target
# aerolyre_FOLDER. Sets, with KIND the folder in capitals: AEROLYRE_KIND_SOURCE (the folder in
# the source tree), AEROLYRE_KIND_FILES, AEROLYRE_KIND_INSTALL_DIR and
# AEROLYRE_KIND_FROM_PROGRAM (the installed folder relative to the program).
function(aerolyre_ship_files folder glob)
    string(TOUPPER ${folder} kind)
    set(source ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../resources/${folder})
    file(RELATIVE_PATH from_program ${CMAKE_INSTALL_FULL_BINDIR}
         ${CMAKE_INSTALL_FULL_DATADIR}/aerolyre/${folder})
    cmake_path(ABSOLUTE_PATH from_program BASE_DIRECTORY ${CMAKE_BINARY_DIR}/src NORMALIZE
               OUTPUT_VARIABLE build_dir)
    file(GLOB files CONFIGURE_DEPENDS ${source}/${glob})
    set(copied)
    foreach(file IN LISTS files)
        cmake_path(GET file FILENAME name)
        add_custom_command(OUTPUT ${build_dir}/${name}
                           COMMAND ${CMAKE_COMMAND} -E copy ${file} ${build_dir}/${name}
                           DEPENDS ${file})
        list(APPEND copied ${build_dir}/${name})
    endforeach()
    add_custom_target(aerolyre_${folder} ALL DEPENDS ${copied})
    set(AEROLYRE_${kind}_SOURCE ${source} PARENT_SCOPE)
    set(AEROLYRE_${kind}_FILES ${files} PARENT_SCOPE)
    set(AEROLYRE_${kind}_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/aerolyre/${folder} PARENT_SCOPE)
    set(AEROLYRE_${kind}_FROM_PROGRAM ${from_program} PARENT_SCOPE)
endfunction()
