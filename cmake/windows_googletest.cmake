# GoogleTest for the Windows build: compiled from Debian's source package (googletest,
# /usr/src/googletest) with the cross compiler, since no Windows build of it is packaged.
set(googletest_source /usr/src/googletest)
if(NOT EXISTS ${googletest_source}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are missing: install the googletest package")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Its own Win32 mutexes, not winpthreads.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${googletest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Built with its own flags, not the project's warnings-as-errors.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
# It names its targets GTest::gtest and GTest::gtest_main itself.
