# `cmake --install`: the program under the prefix by the file-system
# hierarchy's folders. The data folder and the analysis program keep their
# places relative to each other (the program finds the analysis program at
# "../ML/dr/vrk_analysis.exe" from the data folder), under share/orvane/;
# the program finds its data folder there when none sits beside it.
include(GNUInstallDirs)

set(ORVANE_INSTALL_SHARE ${CMAKE_INSTALL_DATADIR}/orvane)
file(RELATIVE_PATH ORVANE_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_DATADIR}/orvane/data)
target_compile_definitions(orvane PRIVATE ORVANE_DATA_FROM_BIN="${ORVANE_DATA_FROM_BIN}")

install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${ORVANE_INSTALL_SHARE}/data)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/analysis/vrk_analysis.py
  DESTINATION ${ORVANE_INSTALL_SHARE}/ML/dr RENAME vrk_analysis.exe)

set(dist ${CMAKE_SOURCE_DIR}/dist)
install(FILES ${dist}/orvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist}/org.orvane.orvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dist}/orvane-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME orvane.xml)
foreach(size 48 64 128 256)
  install(FILES ${dist}/icons/orvane-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME orvane.png)
endforeach()
install(FILES ${dist}/orvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
