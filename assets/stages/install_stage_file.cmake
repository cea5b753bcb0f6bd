# Puts the first stage file into the application folder, but only when none is there yet: the
# copy beside the program holds the user's edits and must survive every rebuild.
#
#   cmake -DSOURCE=<FF.wpx to install> -DDEST_DIR=<application folder> -P install_stage_file.cmake

if(NOT DEFINED SOURCE OR NOT DEFINED DEST_DIR)
  message(FATAL_ERROR "install_stage_file: pass -DSOURCE=<file> and -DDEST_DIR=<folder>")
endif()
if(NOT EXISTS "${SOURCE}")
  message(FATAL_ERROR "install_stage_file: ${SOURCE} not found")
endif()

set(dest "${DEST_DIR}/FF.wpx")
# Anything already at that name counts as the user's, even a broken link or a folder.
if(EXISTS "${dest}" OR IS_SYMLINK "${dest}")
  return()
endif()
file(MAKE_DIRECTORY "${DEST_DIR}")
file(COPY_FILE "${SOURCE}" "${dest}")
