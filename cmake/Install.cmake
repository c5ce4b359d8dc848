# Installs the program and what desktops need to list it in their menus and software
# centres: the launcher, the AppStream metainfo and the scalable icon, all named after the
# application id and put in the freedesktop.org standard places under the prefix; the tunings
# and presets that ship with it, where it finds them (cmake/ShippedFiles.cmake);
# its manual page and bash completion, written from the option table (tools/).
include(GNUInstallDirs)

set(AEROLYRE_APP_ID io.github.aerolyre.Aerolyre)
set(AEROLYRE_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/../resources)

install(TARGETS aerolyre RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${AEROLYRE_RESOURCES}/${AEROLYRE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${AEROLYRE_RESOURCES}/${AEROLYRE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${AEROLYRE_RESOURCES}/${AEROLYRE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${AEROLYRE_TUNINGS_FILES} DESTINATION ${AEROLYRE_TUNINGS_INSTALL_DIR})
install(FILES ${AEROLYRE_PRESETS_FILES} DESTINATION ${AEROLYRE_PRESETS_INSTALL_DIR})
install(FILES ${AEROLYRE_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${AEROLYRE_BASH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME aerolyre)
