# Presentation through the real window: the desktop program's libraries with the benchmark
# library. Included by CMakeLists.txt with the desktop program.
add_executable(tundralux_present_bench bench/x11/present_bench.cpp)
target_link_libraries(tundralux_present_bench PRIVATE ${desktop_program_libraries}
  benchmark::benchmark)

# The desktop program from outside: start-up to the first frame beside a bare GLX window, and
# the idle cost, each on an Xvfb of the benchmark's own.
if(NOT X11_Xdamage_FOUND)
  message(FATAL_ERROR "The DAMAGE extension (libxdamage-dev) is missing")
endif()
add_executable(tundralux_bare_window bench/x11/bare_window.cpp)
target_link_libraries(tundralux_bare_window PRIVATE X11::X11 OpenGL::GLX OpenGL::GL)
if(TARGET tundralux_x_image)  # the capture of the end-to-end tests
add_executable(tundralux_desktop_bench bench/x11/desktop_bench.cpp tests/e2e/child_process.cpp
  tests/e2e/xvfb_server.cpp tests/e2e/test_folder.cpp)
target_include_directories(tundralux_desktop_bench PRIVATE tests/e2e)
target_link_libraries(tundralux_desktop_bench PRIVATE tundralux_x_image X11::X11 X11::Xdamage)
add_dependencies(tundralux_desktop_bench tundralux tundralux_bare_window)
endif()
