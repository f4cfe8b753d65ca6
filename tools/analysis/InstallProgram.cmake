# Copies SOURCE to DESTINATION and makes it executable (cmake -E copy keeps no
# mode of its own choosing, and the runner starts the file directly).
get_filename_component(folder ${DESTINATION} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(COPY_FILE ${SOURCE} ${DESTINATION} ONLY_IF_DIFFERENT)
file(CHMOD ${DESTINATION}
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
