# The application icon in the freedesktop icon theme layout, under
# ${CMAKE_BINARY_DIR}/share/icons/hicolor as it is installed under <prefix>/share/icons:
# the SVG and PNGs drawn from it at the usual sizes. The program finds them beside
# itself (../share/icons) in the build tree and the installed layout alike.
find_program(SENTREL_RSVG_CONVERT rsvg-convert REQUIRED)

# Internal cache entries: sentrel_add_app_executable reads them from other folders too.
set(SENTREL_ICON_NAME norva-sentrel CACHE INTERNAL "the application icon's name")
set(SENTREL_ICON_THEME_DIR ${CMAKE_BINARY_DIR}/share/icons/hicolor CACHE INTERNAL
    "the icon theme folder in the build tree")
set(SENTREL_ICON_SOURCE ${PROJECT_SOURCE_DIR}/icons/${SENTREL_ICON_NAME}.svg)
set(SENTREL_ICON_SIZES 16 24 32 48 64 128 256 512)

set(icon_files ${SENTREL_ICON_THEME_DIR}/scalable/apps/${SENTREL_ICON_NAME}.svg)
add_custom_command(
  OUTPUT ${SENTREL_ICON_THEME_DIR}/scalable/apps/${SENTREL_ICON_NAME}.svg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SENTREL_ICON_THEME_DIR}/scalable/apps
  COMMAND ${CMAKE_COMMAND} -E copy ${SENTREL_ICON_SOURCE}
          ${SENTREL_ICON_THEME_DIR}/scalable/apps/${SENTREL_ICON_NAME}.svg
  DEPENDS ${SENTREL_ICON_SOURCE}
  COMMENT "Copying the application icon"
  VERBATIM)
foreach(size ${SENTREL_ICON_SIZES})
  set(dir ${SENTREL_ICON_THEME_DIR}/${size}x${size}/apps)
  add_custom_command(
    OUTPUT ${dir}/${SENTREL_ICON_NAME}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${SENTREL_RSVG_CONVERT} --width ${size} --height ${size}
            --output ${dir}/${SENTREL_ICON_NAME}.png ${SENTREL_ICON_SOURCE}
    DEPENDS ${SENTREL_ICON_SOURCE}
    COMMENT "Drawing the ${size} px application icon"
    VERBATIM)
  list(APPEND icon_files ${dir}/${SENTREL_ICON_NAME}.png)
endforeach()
add_custom_target(sentrel_icons ALL DEPENDS ${icon_files})
