# The program's texts in Japanese, German, French and Spanish (translations/aerolyre_*.ts),
# compiled by lrelease and built into the program as resources under :/translations. Debian's
# qt6-l10n-tools has lupdate and lrelease (in Qt's bin folder) without their CMake package
# (qt6-tools-dev), so they are found as programs.
find_program(AEROLYRE_LRELEASE NAMES lrelease lrelease-qt6
             HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin REQUIRED)
find_program(AEROLYRE_LUPDATE NAMES lupdate lupdate-qt6
             HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin REQUIRED)

set(AEROLYRE_TRANSLATIONS_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../translations)
set(AEROLYRE_LANGUAGES ja de fr es)
# How lupdate reads the sources: the option table marks its texts with OPTION_TEXT, which it
# reads as QT_TR_NOOP (the context is the namespace, OptionTextContext).
set(AEROLYRE_LUPDATE_OPTIONS -locations none -tr-function-alias QT_TR_NOOP+=OPTION_TEXT)

# Builds the translations into target.
function(aerolyre_add_translations target)
    set(qm_dir ${CMAKE_BINARY_DIR}/translations)
    set(qm_files)
    foreach(language IN LISTS AEROLYRE_LANGUAGES)
        set(ts ${AEROLYRE_TRANSLATIONS_SOURCE}/aerolyre_${language}.ts)
        set(qm ${qm_dir}/aerolyre_${language}.qm)
        add_custom_command(OUTPUT ${qm}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${qm_dir}
                           COMMAND ${AEROLYRE_LRELEASE} -silent ${ts} -qm ${qm}
                           DEPENDS ${ts} VERBATIM)
        set_source_files_properties(${qm} PROPERTIES GENERATED TRUE)
        list(APPEND qm_files ${qm})
    endforeach()
    qt_add_resources(${target} aerolyre_translations PREFIX /translations BASE ${qm_dir}
                     FILES ${qm_files})
endfunction()
