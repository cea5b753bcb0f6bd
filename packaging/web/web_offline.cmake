# The page offline and installable: after the program is linked and the page's
# other files are in SKYJUMP_WEB_PAGE_DIR, the manifest with its icons, then
# the service worker listing every file of the folder (scripts/web_app_shell.py).
set(SKYJUMP_WEB_SHELL_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/web_app_shell.py)

function(skyjump_web_offline target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${SKYJUMP_WEB_PYTHON} ${SKYJUMP_WEB_SHELL_SCRIPT} manifest
            ${SKYJUMP_WEB_SHELL_DIR}/manifest.webmanifest ${PROJECT_SOURCE_DIR}/assets/pictures
            ${SKYJUMP_WEB_PAGE_DIR}
    COMMAND ${SKYJUMP_WEB_PYTHON} ${SKYJUMP_WEB_SHELL_SCRIPT} worker
            ${SKYJUMP_WEB_SHELL_DIR}/sw.js ${SKYJUMP_WEB_PAGE_DIR}
    COMMENT "Writing the page's manifest, icons and service worker"
    VERBATIM)
endfunction()
