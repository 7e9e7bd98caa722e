# `cmake --install` lays the program out as a Linux desktop finds it:
#   bin/norva_sentrel                           the program
#   libexec/norva-sentrel/quillfen              its side program
#   libexec/norva-sentrel/macos-tools/*         the stand-ins of the macOS tools
#   share/applications/norva-sentrel.desktop    menu entry and norva-sentrel: link handler
#   share/icons/hicolor/*/apps/norva-sentrel.*  the application icon
# The program looks for its side programs beside itself (the build tree) and in
# ../libexec/norva-sentrel (SENTREL_SIDE_INSTALL_DIR, set with the other install folders
# in the top CMakeLists.txt).

# sentrel_install_app(<executable target> [COMPONENT <name>])
function(sentrel_install_app target)
  cmake_parse_arguments(arg "" "COMPONENT" "" ${ARGN})
  if(arg_COMPONENT)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT ${arg_COMPONENT} EXCLUDE_FROM_ALL)
  else()
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()

sentrel_install_app(norva_sentrel)
install(TARGETS quillfen RUNTIME DESTINATION ${SENTREL_SIDE_INSTALL_DIR})
file(GLOB stand_ins ${PROJECT_SOURCE_DIR}/tools/macos-stand-ins/*)
install(PROGRAMS ${stand_ins} DESTINATION ${SENTREL_SIDE_INSTALL_DIR}/macos-tools)
install(TARGETS pbpaste screencapture sips RUNTIME DESTINATION ${SENTREL_SIDE_INSTALL_DIR}/macos-tools)
install(DIRECTORY ${SENTREL_ICON_THEME_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The desktop entry names the program by its installed path, which is known only when
# installing (cmake --install --prefix), and the icon by its name in the icon theme.
set(desktop_template ${CMAKE_CURRENT_LIST_DIR}/norva-sentrel.desktop.in)
install(CODE "
  set(SENTREL_DESKTOP_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/norva_sentrel\")
  set(SENTREL_DESKTOP_ICON ${SENTREL_ICON_NAME})
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/norva-sentrel.desktop\")
  message(STATUS \"Installing: \${entry}\")
  configure_file(\"${desktop_template}\" \"\${entry}\" @ONLY)
  # Desktops read links' handlers from the folder's cache; packaging tools update it
  # themselves (DESTDIR).
  find_program(update_desktop_database update-desktop-database)
  if(update_desktop_database AND \"\$ENV{DESTDIR}\" STREQUAL \"\")
    execute_process(COMMAND \${update_desktop_database} -q
                    \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  endif()
")
