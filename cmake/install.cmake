# What `cmake --install build/native --prefix PREFIX` puts under PREFIX, and
# nowhere else: tesk-cli with its manual page and bash completion; the
# desktop program (tesk.exe from the windows build, when it has been built)
# with tesk.cfg and the help page, and the `tesk` launcher that runs it under
# Wine; the desktop entry, the file types and the icon. install_manifest.txt
# in the build folder then lists every file, for an uninstall.
include(GNUInstallDirs)

set(TESK_WINDOWS_BUILD_DIR "${CMAKE_SOURCE_DIR}/build/windows" CACHE PATH
  "The windows build whose tesk.exe and tesk-cli.exe are installed for the launcher")
set(TESK_PROGRAM_SUBDIR "${CMAKE_INSTALL_LIBDIR}/tesk")

install(TARGETS tesk-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/linux/tesk-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/linux/tesk-cli.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tesk-cli)
install(FILES ${CMAKE_SOURCE_DIR}/data/linux/tesk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/linux/tesk-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME tesk.xml)
install(FILES ${CMAKE_SOURCE_DIR}/resources/tesk.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)

# The desktop program: the users' own copies of tesk.cfg live in their data
# folder (the launcher makes them), so this one is only the default.
install(FILES ${TESK_WINDOWS_BUILD_DIR}/shell/tesk.exe ${TESK_WINDOWS_BUILD_DIR}/cli/tesk-cli.exe
  DESTINATION ${TESK_PROGRAM_SUBDIR} OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/data/tesk.cfg ${CMAKE_SOURCE_DIR}/data/tesk.htm DESTINATION ${TESK_PROGRAM_SUBDIR})

# The launcher names the program folder of the prefix it is installed into,
# which is known only when installing.
install(CODE "
  set(program_dir \"\${CMAKE_INSTALL_PREFIX}/${TESK_PROGRAM_SUBDIR}\")
  file(READ \"${CMAKE_SOURCE_DIR}/data/linux/tesk.in\" launcher)
  string(REPLACE \"@TESK_PROGRAM_DIR@\" \"\${program_dir}\" launcher \"\${launcher}\")
  file(WRITE \"${CMAKE_BINARY_DIR}/launcher/tesk\" \"\${launcher}\")
  file(INSTALL \"${CMAKE_BINARY_DIR}/launcher/tesk\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # File managers run the thumbnailer by its full path.
  file(READ \"${CMAKE_SOURCE_DIR}/data/linux/tesk.thumbnailer.in\" entry)
  string(REPLACE \"@TESK_CLI@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tesk-cli\" entry \"\${entry}\")
  file(WRITE \"${CMAKE_BINARY_DIR}/launcher/tesk.thumbnailer\" \"\${entry}\")
  file(INSTALL \"${CMAKE_BINARY_DIR}/launcher/tesk.thumbnailer\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/thumbnailers\")
")
