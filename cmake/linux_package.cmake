# What `cmake --install` puts on a Linux system, and the Debian package made of it (CPack's
# DEB generator; the shared-library dependencies are found by dpkg-shlibdeps). Included by
# CMakeLists.txt with the desktop program.
include(GNUInstallDirs)

set(tundralux_app_id io.github.tundralux.Tundralux)
set(TUNDRALUX_RELEASE_DATE 2026-12-12)

# Directories the install creates are 0755 whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS tundralux RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page and the changelog are installed compressed, as Debian Policy asks;
# gzip -n keeps the package reproducible (no name or time in the header).
configure_file(packaging/linux/tundralux.1.in ${CMAKE_BINARY_DIR}/tundralux.1 @ONLY)
set(compressed_docs ${CMAKE_BINARY_DIR}/tundralux.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${compressed_docs}
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/tundralux.1 > ${CMAKE_BINARY_DIR}/tundralux.1.gz
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/debian/changelog >
    ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/tundralux.1 ${CMAKE_SOURCE_DIR}/packaging/debian/changelog)
add_custom_target(tundralux_docs ALL DEPENDS ${compressed_docs})
install(FILES ${CMAKE_BINARY_DIR}/tundralux.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz packaging/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(FILES packaging/linux/${tundralux_app_id}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/linux/${tundralux_app_id}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/${tundralux_app_id}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${tundralux_app_id}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon, rendered during the build by the project's own tool. The sizes are those of
# packaging/icon/icon_image.h.
add_subdirectory(packaging/icon)
set(icon_folder ${CMAKE_BINARY_DIR}/icons)
set(icon_files)
foreach(size 16 32 48 64 128 256)
  list(APPEND icon_files ${icon_folder}/${size}x${size}/apps/${tundralux_app_id}.png)
  install(FILES ${icon_folder}/${size}x${size}/apps/${tundralux_app_id}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${icon_files} ${icon_folder}/tundralux.ico
  COMMAND tundralux_icon ${icon_folder} ${tundralux_app_id}
  DEPENDS tundralux_icon)
add_custom_target(tundralux_icons ALL DEPENDS ${icon_files})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tundralux)
set(CPACK_PACKAGE_VENDOR "The Tundralux developers")
set(CPACK_PACKAGE_CONTACT "The Tundralux developers <tundralux@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file launcher drawn in software")
# Lines of at most 79 characters: lintian reads them on an 80-column terminal.
set(CPACK_PACKAGE_DESCRIPTION
  "Tundralux shows the folder it is started in as coloured columns of names,
its BMP and JPEG pictures as a paged grid of thumbnails, and one picture
enlarged under the mouse. Every click is made with the right mouse button;
files are handed to an external player and folders to the file manager.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# F7 opens the folder through xdg-open; everything else works without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
