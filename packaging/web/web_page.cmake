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
  set(pre_js)
  foreach(script IN LISTS SKYJUMP_WEB_PRE_JS)
    list(APPEND pre_js "SHELL:--pre-js ${script}")
  endforeach()
  target_link_options(${target} PRIVATE
    -fexceptions
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=262144
    -sALLOW_MEMORY_GROWTH
    -sINITIAL_MEMORY=67108864
    -sTOTAL_STACK=1048576
    -sFORCE_FILESYSTEM
    -sENVIRONMENT=web
    "SHELL:--preload-file ${SKYJUMP_APP_DIR}@/app"
    ${pre_js})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${SKYJUMP_WEB_PRE_JS})
  foreach(file index.html style.css boot.js)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SKYJUMP_WEB_SHELL_DIR}/${file}
              ${SKYJUMP_WEB_PAGE_DIR}/${file}
      VERBATIM)
  endforeach()
  # Last: the service worker lists every file above.
  skyjump_web_offline(${target})
endfunction()
