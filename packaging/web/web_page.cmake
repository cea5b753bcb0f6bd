# The program as a static page: the folder SKYJUMP_WEB_PAGE_DIR gets
# index.html and everything it loads, the program's files packed into
# skyjump.data (mounted at /app in the page's file system).
set(SKYJUMP_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "The folder the page is built into")
include(${CMAKE_CURRENT_LIST_DIR}/web_offline.cmake)

function(skyjump_web_page target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${SKYJUMP_WEB_PAGE_DIR}
    SUFFIX ".js")
  # The data layer keeps the user's own stage file in the user's folder, as
  # an installed game does; the page's storage keeps that folder.
  file(WRITE ${SKYJUMP_APP_DIR}/installed.txt "")
  # The sounds come in a package of their own, fetched once the program
  # runs (js/page.js): the logo need not wait for them, and the first
  # effect is due only after a press.
  set(sound_files)
  set(sound_excludes)
  set(sound_preloads)
  foreach(name IN LISTS SKYJUMP_APP_FILES)
    if(name MATCHES "\\.(wav|WAV|mp3)$")
      list(APPEND sound_files ${SKYJUMP_APP_DIR}/${name})
      list(APPEND sound_excludes "SHELL:--exclude-file ${SKYJUMP_APP_DIR}/${name}")
      list(APPEND sound_preloads ${SKYJUMP_APP_DIR}/${name}@/app/${name})
    endif()
  endforeach()
  find_program(SKYJUMP_FILE_PACKAGER file_packager.py
               PATHS ${EMSCRIPTEN_ROOT_PATH}/tools /usr/share/emscripten/tools NO_CMAKE_FIND_ROOT_PATH)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${SKYJUMP_WEB_PYTHON} ${SKYJUMP_FILE_PACKAGER} ${SKYJUMP_WEB_PAGE_DIR}/sounds.data
            --preload ${sound_preloads} --js-output=${SKYJUMP_WEB_PAGE_DIR}/sounds.js --no-node
    COMMENT "Packing the sounds"
    VERBATIM)
  set(pre_js)
  foreach(script IN LISTS SKYJUMP_WEB_PRE_JS)
    list(APPEND pre_js "SHELL:--pre-js ${script}")
  endforeach()
  target_link_options(${target} PRIVATE
    -fexceptions
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=262144
    # Code that never waits for the page: left as it is, it runs at full
    # speed (decoding, scaling and drawing text are most of the start).
    "-sASYNCIFY_REMOVE=['stbi*','stbtt*','assets::*','tk::Scaler::*','tk::TextPainter::*','tk::FontLibrary::*']"
    -sALLOW_MEMORY_GROWTH
    -sINITIAL_MEMORY=67108864
    -sTOTAL_STACK=1048576
    -sFORCE_FILESYSTEM
    -sENVIRONMENT=web
    "SHELL:--preload-file ${SKYJUMP_APP_DIR}@/app"
    ${sound_excludes}
    ${pre_js})
  # The page's files are made when the program links: a change to any of
  # them (the packed files, the page around the program) links it again.
  # (FF.wpx is put there by skyjump_files, which the program depends on.)
  set(page_inputs ${SKYJUMP_WEB_PRE_JS})
  foreach(name IN LISTS SKYJUMP_APP_FILES)
    list(APPEND page_inputs ${SKYJUMP_APP_DIR}/${name})
  endforeach()
  foreach(file index.html style.css boot.js sw.js manifest.webmanifest)
    list(APPEND page_inputs ${SKYJUMP_WEB_SHELL_DIR}/${file})
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${page_inputs})
  foreach(file index.html style.css boot.js)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SKYJUMP_WEB_SHELL_DIR}/${file}
              ${SKYJUMP_WEB_PAGE_DIR}/${file}
      VERBATIM)
  endforeach()
  # Last: the service worker lists every file above.
  skyjump_web_offline(${target})
endfunction()
