# skyjump_add_windows_resources(TARGET): the icon, the manifest and the
# version linked into a Windows program, which also becomes a windowed
# program (no console).
# The icon file is made at build time from the icon pictures the game
# carries: the full-colour 16, 24, 32 and 48 pixel images, from which Windows
# draws captions, the taskbar and lists, and the 64, 128 and 256 pixel PNGs,
# as one icon with seven sizes (icons hold PNG images since Windows Vista).
enable_language(RC)

set(SKYJUMP_WINDOWS_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})

function(skyjump_add_windows_resources target)
  set(pictures ${PROJECT_SOURCE_DIR}/assets/pictures)
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/skyjump.ico)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${icon} -DICON=${pictures}/icon_small.ico
            "-DPNGS=${pictures}/icon_64.png|${pictures}/icon_128.png|${pictures}/icon_256.png"
            -P ${SKYJUMP_WINDOWS_RESOURCES_DIR}/make_icon.cmake
    DEPENDS ${pictures}/icon_small.ico ${pictures}/icon_64.png ${pictures}/icon_128.png
            ${pictures}/icon_256.png ${SKYJUMP_WINDOWS_RESOURCES_DIR}/make_icon.cmake
    COMMENT "Making the program's icon"
    VERBATIM)
  set(SKYJUMP_ICON_FILE ${icon})
  # The installer shows the same icon.
  set_property(TARGET ${target} PROPERTY SKYJUMP_ICON_FILE ${icon})
  set(SKYJUMP_MANIFEST_FILE ${SKYJUMP_WINDOWS_RESOURCES_DIR}/skyjump.manifest)
  # The project's version as Windows writes it: four numbers, missing ones 0.
  # Unset parts of the version are empty, and drop out of the list here.
  set(numbers ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH}
              ${PROJECT_VERSION_TWEAK})
  list(LENGTH numbers count)
  while(count LESS 4)
    list(APPEND numbers 0)
    list(LENGTH numbers count)
  endwhile()
  list(JOIN numbers "," SKYJUMP_VERSION_COMMAS)
  list(JOIN numbers "." SKYJUMP_VERSION_DOTS)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/skyjump.rc)
  configure_file(${SKYJUMP_WINDOWS_RESOURCES_DIR}/skyjump.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${icon};${SKYJUMP_MANIFEST_FILE}")
  target_sources(${target} PRIVATE ${rc})
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE TRUE)
endfunction()
