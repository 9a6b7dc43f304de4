# The Windows program's resources (version, icon, manifest) and the zip handed to Windows
# users (CPack's ZIP generator): the .exe with README and LICENSE. Included by
# cmake/win32_backend.cmake.
enable_language(RC)

# The icon is rendered by the project's own tool, which must run on the build machine: it is
# made there as a separate project of its own with the build machine's compiler.
include(ExternalProject)
set(icon_tool_folder ${CMAKE_BINARY_DIR}/icon-tool)
set(icon_tool ${icon_tool_folder}/tundralux_icon)
ExternalProject_Add(tundralux_icon_tool
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/packaging/icon
  BINARY_DIR ${icon_tool_folder}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=${TUNDRALUX_WERROR}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${icon_tool})
set(icon_folder ${CMAKE_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${icon_folder}/tundralux.ico
  COMMAND ${icon_tool} ${icon_folder} tundralux
  DEPENDS tundralux_icon_tool ${icon_tool})

configure_file(packaging/windows/tundralux.exe.manifest.in
  ${CMAKE_BINARY_DIR}/tundralux.exe.manifest @ONLY)
configure_file(packaging/windows/tundralux.rc.in ${CMAKE_BINARY_DIR}/tundralux.rc @ONLY)
target_sources(tundralux PRIVATE ${CMAKE_BINARY_DIR}/tundralux.rc)
# windres reads these files; the build knows them only through this list.
set_source_files_properties(${CMAKE_BINARY_DIR}/tundralux.rc PROPERTIES OBJECT_DEPENDS
  "${icon_folder}/tundralux.ico;${CMAKE_BINARY_DIR}/tundralux.exe.manifest")

# Installing (and so packing) needs only the program, not the cross-built tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# Named .txt so that Windows opens them with a double click.
install(TARGETS tundralux RUNTIME DESTINATION .)
install(FILES README.md DESTINATION . RENAME README.txt)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tundralux)
set(CPACK_PACKAGE_FILE_NAME tundralux-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_STRIP_FILES ON)
include(CPack)
