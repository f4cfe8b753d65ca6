# The runtime folder: bin/ holds the programs, bin/data/ a copy of the
# repository's data folder, bin/ML/dr/ the analysis program with its tmp/.
add_custom_target(runtime_data ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVANE_BIN_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${ORVANE_BIN_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVANE_BIN_DIR}/ML/dr/tmp
  COMMENT "Copying the data folder into the runtime folder")
