# The Linux desktop program: the portable subsystems, real files (posix), the X11 backend and
# the GL set-up and presentation, linked with Xlib, GLX/OpenGL, GLU and the screen-saver
# extension. Included by CMakeLists.txt when src/platform/x11 has sources.
find_package(X11 REQUIRED)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
if(NOT X11_Xss_FOUND)
  message(FATAL_ERROR "The X screen-saver extension (libxss-dev) is missing")
endif()
if(NOT X11_Xrandr_FOUND)
  message(FATAL_ERROR "The RandR extension (libxrandr-dev) is missing")
endif()

include(cmake/gl_library.cmake)

add_library(tundralux_x11 OBJECT ${x11_sources})
target_include_directories(tundralux_x11 PUBLIC src)
target_link_libraries(tundralux_x11 PUBLIC X11::X11 X11::Xss X11::Xrandr OpenGL::GLX OpenGL::GL)

set(desktop_program_libraries tundralux_core tundralux_posix tundralux_x11 tundralux_gl)
add_executable(tundralux src/launcher/main.cpp)
target_link_libraries(tundralux PRIVATE ${desktop_program_libraries})
