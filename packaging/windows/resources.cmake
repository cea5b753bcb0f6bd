# skyjump_add_windows_resources(TARGET): the icon and the manifest linked into
# a Windows program, which also becomes a windowed program (no console).
# The icon file is made at build time from the icon pictures the game
# carries: the 32 x 32 256-colour icon and the 64, 128 and 256 pixel PNGs,
# as one icon with four sizes (icons hold PNG images since Windows Vista).
enable_language(RC)

set(SKYJUMP_WINDOWS_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})

function(skyjump_add_windows_resources target)
  set(pictures ${PROJECT_SOURCE_DIR}/assets/pictures)
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/skyjump.ico)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${icon} -DFIRST_ICON=${pictures}/icon.ico
            "-DPNGS=${pictures}/icon_64.png|${pictures}/icon_128.png|${pictures}/icon_256.png"
            -P ${SKYJUMP_WINDOWS_RESOURCES_DIR}/make_icon.cmake
    DEPENDS ${pictures}/icon.ico ${pictures}/icon_64.png ${pictures}/icon_128.png
            ${pictures}/icon_256.png ${SKYJUMP_WINDOWS_RESOURCES_DIR}/make_icon.cmake
    COMMENT "Making the program's icon"
    VERBATIM)
  set(SKYJUMP_ICON_FILE ${icon})
  # The installer shows the same icon.
  set_property(TARGET ${target} PROPERTY SKYJUMP_ICON_FILE ${icon})
  set(SKYJUMP_MANIFEST_FILE ${SKYJUMP_WINDOWS_RESOURCES_DIR}/skyjump.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/skyjump.rc)
  configure_file(${SKYJUMP_WINDOWS_RESOURCES_DIR}/skyjump.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${icon};${SKYJUMP_MANIFEST_FILE}")
  target_sources(${target} PRIVATE ${rc})
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE TRUE)
endfunction()
