# End-to-end tests: the real program under a virtual X server of the tests' own (Xvfb),
# driven through XTest and checked on its window's pixels. Also the
# screenshot helper of scripts/run. Included by CMakeLists.txt with the desktop program.
find_library(STB_LIBRARY stb REQUIRED)
if(NOT X11_XTest_FOUND)
  message(FATAL_ERROR "The XTest extension (libxtst-dev) is missing")
endif()

add_library(tundralux_x_image OBJECT tests/e2e/x_image.cpp)
target_link_libraries(tundralux_x_image PUBLIC X11::X11 ${STB_LIBRARY})

add_executable(tundralux_screenshot tests/e2e/screenshot_main.cpp)
target_link_libraries(tundralux_screenshot PRIVATE tundralux_x_image)

# Another program's window, for the player's stand-in.
add_executable(tundralux_test_window tests/e2e/test_window_main.cpp)
target_link_libraries(tundralux_test_window PRIVATE X11::X11)

add_executable(tundralux_e2e
  tests/e2e/e2e_main.cpp tests/e2e/launcher_window.cpp tests/e2e/launcher_e2e_test.cpp
  tests/e2e/browse_e2e_test.cpp tests/e2e/programs_e2e_test.cpp tests/e2e/desktop_e2e_test.cpp
  tests/e2e/command_line_e2e_test.cpp tests/e2e/cell_cache_e2e_test.cpp tests/e2e/expected_frames.cpp tests/e2e/expected_marks.cpp tests/e2e/child_process.cpp
  tests/e2e/xvfb_server.cpp tests/e2e/x_driver.cpp tests/e2e/test_folder.cpp
  tests/e2e/monitors_e2e_test.cpp tests/e2e/test_monitors.cpp)
# The expected marks are drawn by the portable code over the scripted backend.
target_link_libraries(tundralux_e2e PRIVATE ${scripted_program_libraries} tundralux_x_image
  X11::Xtst X11::Xrandr GTest::gtest)
target_compile_definitions(tundralux_e2e PRIVATE TUNDRALUX_BINARY="$<TARGET_FILE:tundralux>"
  TUNDRALUX_TEST_WINDOW="$<TARGET_FILE:tundralux_test_window>"
  TUNDRALUX_VERSION="${PROJECT_VERSION}")
add_dependencies(tundralux_e2e tundralux tundralux_test_window)
add_test(NAME e2e COMMAND tundralux_e2e)
set_tests_properties(e2e PROPERTIES
  ENVIRONMENT "TUNDRALUX_E2E_ARTIFACTS=${CMAKE_BINARY_DIR}/Testing/Temporary/e2e"
  TIMEOUT 900)

# The X11 backend's calls made directly, in a process of their own against the same kind of
# server.
add_executable(tundralux_x11_tests tests/e2e/x11_backend_test.cpp tests/e2e/child_process.cpp
  tests/e2e/xvfb_server.cpp tests/e2e/x_driver.cpp tests/e2e/test_folder.cpp
  tests/e2e/test_monitors.cpp)
target_link_libraries(tundralux_x11_tests PRIVATE ${desktop_program_libraries}
  tundralux_x_image X11::Xtst GTest::gtest)
target_compile_definitions(tundralux_x11_tests PRIVATE
  TUNDRALUX_TEST_WINDOW="$<TARGET_FILE:tundralux_test_window>")
add_dependencies(tundralux_x11_tests tundralux_test_window)
add_test(NAME x11 COMMAND tundralux_x11_tests)
set_tests_properties(x11 PROPERTIES
  ENVIRONMENT "TUNDRALUX_E2E_ARTIFACTS=${CMAKE_BINARY_DIR}/Testing/Temporary/e2e"
  TIMEOUT 600)

# The Windows program under Wine beside this one: run by scripts/test-windows once the Windows
# build exists (it passes build-windows/tundralux.exe in TUNDRALUX_WINDOWS_EXE), so it is no
# ctest test of this tree.
add_executable(tundralux_wine_e2e tests/e2e/wine_smoke_test.cpp tests/e2e/launcher_window.cpp
  tests/e2e/expected_frames.cpp tests/e2e/expected_marks.cpp tests/e2e/child_process.cpp
  tests/e2e/xvfb_server.cpp tests/e2e/x_driver.cpp tests/e2e/test_folder.cpp)
target_link_libraries(tundralux_wine_e2e PRIVATE ${scripted_program_libraries}
  tundralux_x_image X11::Xtst GTest::gtest)
target_compile_definitions(tundralux_wine_e2e PRIVATE TUNDRALUX_BINARY="$<TARGET_FILE:tundralux>"
  TUNDRALUX_VERSION="${PROJECT_VERSION}")
add_dependencies(tundralux_wine_e2e tundralux)

# The program installed from the Debian package beside this one: run by scripts/test-package
# once the package is installed (it passes the installed path in TUNDRALUX_INSTALLED_BINARY),
# so it is no ctest test of this tree.
add_executable(tundralux_installed_e2e tests/e2e/e2e_main.cpp tests/e2e/installed_e2e_test.cpp
  tests/e2e/launcher_window.cpp tests/e2e/expected_frames.cpp tests/e2e/expected_marks.cpp
  tests/e2e/child_process.cpp tests/e2e/xvfb_server.cpp tests/e2e/x_driver.cpp
  tests/e2e/test_folder.cpp)
target_link_libraries(tundralux_installed_e2e PRIVATE ${scripted_program_libraries}
  tundralux_x_image X11::Xtst GTest::gtest)
target_compile_definitions(tundralux_installed_e2e PRIVATE
  TUNDRALUX_BINARY="$<TARGET_FILE:tundralux>")
add_dependencies(tundralux_installed_e2e tundralux)

# The sanitizer build against hostile folders and a vanishing X server; only where the
# program is built with ASan and UBSan, whose reports the test reads.
if(TUNDRALUX_SANITIZE)
  add_executable(tundralux_hostile_e2e tests/e2e/e2e_main.cpp tests/e2e/launcher_window.cpp
    tests/e2e/hostile_e2e_test.cpp tests/e2e/expected_frames.cpp tests/e2e/expected_marks.cpp
    tests/e2e/child_process.cpp tests/e2e/xvfb_server.cpp tests/e2e/x_driver.cpp
    tests/e2e/test_folder.cpp tests/unit/picture_files.cpp)
  target_include_directories(tundralux_hostile_e2e PRIVATE tests/unit)
  target_link_libraries(tundralux_hostile_e2e PRIVATE ${scripted_program_libraries}
    tundralux_x_image X11::Xtst GTest::gtest PkgConfig::TURBOJPEG)
  target_compile_definitions(tundralux_hostile_e2e PRIVATE
    TUNDRALUX_BINARY="$<TARGET_FILE:tundralux>")
  add_dependencies(tundralux_hostile_e2e tundralux)
  add_test(NAME hostile COMMAND tundralux_hostile_e2e)
  set_tests_properties(hostile PROPERTIES
    ENVIRONMENT "TUNDRALUX_E2E_ARTIFACTS=${CMAKE_BINARY_DIR}/Testing/Temporary/e2e"
    TIMEOUT 900)
endif()

# The slow mirror: a folder mirrored read-only through FUSE with every read delayed, for the
# tests and benchmarks of a slow share; and its helper's own test.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FUSE3 REQUIRED IMPORTED_TARGET fuse3)
add_executable(tundralux_slow_mirror tests/e2e/slow_mirror_main.cpp)
target_link_libraries(tundralux_slow_mirror PRIVATE PkgConfig::FUSE3)
add_executable(tundralux_slow_mirror_tests tests/e2e/slow_mirror_test.cpp
  tests/e2e/slow_mirror.cpp tests/e2e/child_process.cpp tests/e2e/test_folder.cpp)
target_link_libraries(tundralux_slow_mirror_tests PRIVATE GTest::gtest GTest::gtest_main)
target_compile_definitions(tundralux_slow_mirror_tests PRIVATE
  TUNDRALUX_SLOW_MIRROR="$<TARGET_FILE:tundralux_slow_mirror>")
add_dependencies(tundralux_slow_mirror_tests tundralux_slow_mirror)
add_test(NAME slow_mirror COMMAND tundralux_slow_mirror_tests)
set_tests_properties(slow_mirror PROPERTIES TIMEOUT 300)

# The program on slow storage: the real program under the tests' Xvfb, started in a folder of
# the slow mirror.
add_executable(tundralux_slow_storage_e2e
  tests/e2e/e2e_main.cpp tests/e2e/launcher_window.cpp tests/e2e/slow_storage_e2e_test.cpp
  tests/e2e/slow_mirror.cpp tests/e2e/expected_frames.cpp tests/e2e/expected_marks.cpp
  tests/e2e/child_process.cpp tests/e2e/xvfb_server.cpp tests/e2e/x_driver.cpp
  tests/e2e/test_folder.cpp)
target_link_libraries(tundralux_slow_storage_e2e PRIVATE ${scripted_program_libraries}
  tundralux_x_image X11::Xtst GTest::gtest)
target_compile_definitions(tundralux_slow_storage_e2e PRIVATE
  TUNDRALUX_BINARY="$<TARGET_FILE:tundralux>"
  TUNDRALUX_SLOW_MIRROR="$<TARGET_FILE:tundralux_slow_mirror>")
add_dependencies(tundralux_slow_storage_e2e tundralux tundralux_slow_mirror)
add_test(NAME slow_storage COMMAND tundralux_slow_storage_e2e)
set_tests_properties(slow_storage PROPERTIES
  ENVIRONMENT "TUNDRALUX_E2E_ARTIFACTS=${CMAKE_BINARY_DIR}/Testing/Temporary/e2e"
  TIMEOUT 600)
