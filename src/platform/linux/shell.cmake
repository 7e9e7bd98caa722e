# The embedded pages and the executable.

find_package(PkgConfig REQUIRED)
pkg_check_modules(BROTLI_ENCODER REQUIRED IMPORTED_TARGET libbrotlienc)

# Host tool that turns a pages folder into a generated asset table.
add_executable(sentrel_embed_assets ${CMAKE_CURRENT_LIST_DIR}/embed/embed_assets.cpp)
target_link_libraries(sentrel_embed_assets PRIVATE PkgConfig::BROTLI_ENCODER OpenSSL::Crypto
                      sentrel_warnings)

# sentrel_embed_assets_library(<target> <pages folder>)
# Defines a static library holding the asset table generated from the folder. The folder
# is re-read whenever its files change; an absent or empty folder gives an empty table.
function(sentrel_embed_assets_library target pages_dir)
  file(GLOB_RECURSE page_files CONFIGURE_DEPENDS ${pages_dir}/*)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND sentrel_embed_assets ${pages_dir} ${generated}
    DEPENDS sentrel_embed_assets ${page_files}
    COMMENT "Embedding pages from ${pages_dir}"
    VERBATIM)
  add_library(${target} STATIC ${generated})
  target_link_libraries(${target} PRIVATE sentrel_linux)
endfunction()

sentrel_embed_assets_library(sentrel_assets ${PROJECT_SOURCE_DIR}/ui/dist)

include(${CMAKE_CURRENT_LIST_DIR}/icons.cmake)

# sentrel_add_app_executable(<target> <assets target> <http target>)
# The executable in ${CMAKE_BINARY_DIR}/bin, next to the side program and the stand-in
# tools, with <target>.desktop beside it: the desktop entry that routes
# norva-sentrel:// links to it (scripts/run installs it for the user).
function(sentrel_add_app_executable target assets http)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/src/app/main.cpp
                           ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/desktop_shell_factory.cpp)
  # Order matters for static libraries: the shell, its pages, the core, then the HTTP
  # transport that the core calls.
  target_link_libraries(${target} PRIVATE sentrel_linux ${assets} sentrel_core ${http}
                        sentrel_warnings)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  add_dependencies(${target} sentrel_icons)
  set(SENTREL_DESKTOP_EXEC ${CMAKE_BINARY_DIR}/bin/${target})
  # Outside the icon theme's folders the entry names the icon by its path.
  set(SENTREL_DESKTOP_ICON ${SENTREL_ICON_THEME_DIR}/scalable/apps/${SENTREL_ICON_NAME}.svg)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/norva-sentrel.desktop.in
                 ${CMAKE_BINARY_DIR}/bin/${target}.desktop @ONLY)
endfunction()

sentrel_add_app_executable(norva_sentrel sentrel_assets sentrel_http)
