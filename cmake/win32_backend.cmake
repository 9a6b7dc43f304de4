# The Windows desktop program: the portable subsystems, real files and the OLE picture loader
# (win32files), and the Win32 + WGL backend with its GL state, cube textures and presentation,
# linked with the system's own DLLs only. Included by CMakeLists.txt in the Windows build.
find_package(OpenGL REQUIRED)

file(GLOB win32_sources CONFIGURE_DEPENDS src/platform/win32/*.cpp)
add_library(tundralux_win32 OBJECT ${win32_sources})
target_include_directories(tundralux_win32 PUBLIC src)
target_link_libraries(tundralux_win32 PUBLIC OpenGL::GL OpenGL::GLU user32 gdi32 shell32)

set(desktop_program_libraries tundralux_core tundralux_win32files tundralux_win32)
# A GUI program (no console): its entry point is WinMain, in src/platform/win32.
add_executable(tundralux WIN32)
target_link_libraries(tundralux PRIVATE ${desktop_program_libraries})

include(cmake/windows_package.cmake)
