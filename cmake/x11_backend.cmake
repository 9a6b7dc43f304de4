# The Linux desktop program: the portable subsystems, real files (posix) and the X11 backend,
# linked with Xlib, the shared-memory extension (libXext), the screen-saver extension, RandR and
# XInput 2 (raw input, which wakes a resting loop).
# No GL: frames are converted on the processor and put into a plain window. Included by
# CMakeLists.txt when src/platform/x11 has sources.
find_package(X11 REQUIRED)
if(NOT X11_Xext_FOUND)
  message(FATAL_ERROR "The X extension library with MIT-SHM (libxext-dev) is missing")
endif()
if(NOT X11_Xss_FOUND)
  message(FATAL_ERROR "The X screen-saver extension (libxss-dev) is missing")
endif()
if(NOT X11_Xrandr_FOUND)
  message(FATAL_ERROR "The RandR extension (libxrandr-dev) is missing")
endif()
if(NOT X11_Xi_FOUND)
  message(FATAL_ERROR "The X input extension (libxi-dev) is missing")
endif()

add_library(tundralux_x11 OBJECT ${x11_sources})
target_include_directories(tundralux_x11 PUBLIC src)
target_link_libraries(tundralux_x11 PUBLIC X11::X11 X11::Xext X11::Xss X11::Xrandr X11::Xi)

set(desktop_program_libraries tundralux_core tundralux_posix tundralux_x11)
add_executable(tundralux src/launcher/main.cpp)
target_link_libraries(tundralux PRIVATE ${desktop_program_libraries})
