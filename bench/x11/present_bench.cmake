# Presentation through the real window: the desktop program's libraries with the benchmark
# library. Included by CMakeLists.txt with the desktop program.
add_executable(tundralux_present_bench bench/x11/present_bench.cpp)
target_link_libraries(tundralux_present_bench PRIVATE ${desktop_program_libraries}
  X11::X11 X11::Xext benchmark::benchmark)

# The desktop program from outside, each on an Xvfb of the benchmark's own: start-up to the
# first frame beside a bare MIT-SHM window, the idle cost, the thumbnail page filling in beside
# nsxiv, and Escape and start-up on a slow share (the slow mirror of the end-to-end tests).
if(NOT X11_Xdamage_FOUND)
  message(FATAL_ERROR "The DAMAGE extension (libxdamage-dev) is missing")
endif()
add_executable(tundralux_bare_window bench/x11/bare_window.cpp)
target_link_libraries(tundralux_bare_window PRIVATE X11::X11 X11::Xext)
if(TARGET tundralux_x_image)  # the capture of the end-to-end tests
add_executable(tundralux_desktop_bench bench/x11/desktop_bench.cpp
  bench/x11/desktop_session.cpp bench/x11/launcher_session.cpp bench/x11/page_pictures.cpp
  bench/x11/grid_fill_bench.cpp bench/x11/escape_bench.cpp bench/x11/open_bench.cpp bench/x11/rest_bench.cpp
  bench/x11/share_bench.cpp tests/e2e/child_process.cpp
  tests/e2e/xvfb_server.cpp tests/e2e/test_folder.cpp tests/e2e/x_driver.cpp
  tests/e2e/slow_mirror.cpp)
target_include_directories(tundralux_desktop_bench PRIVATE tests/e2e)
# libjpeg-turbo decodes the grid's photos as the floors beside the programs: TurboJPEG whole
# pictures on one thread, libjpeg the sampled rows on two.
target_link_libraries(tundralux_desktop_bench PRIVATE tundralux_x_image X11::X11 X11::Xdamage
  X11::Xtst PkgConfig::TURBOJPEG PkgConfig::LIBJPEG)
add_dependencies(tundralux_desktop_bench tundralux tundralux_bare_window tundralux_slow_mirror)
endif()
