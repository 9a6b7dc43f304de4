# Presentation through the real window: the desktop program's libraries with the benchmark
# library. Included by CMakeLists.txt with the desktop program.
add_executable(tundralux_present_bench bench/x11/present_bench.cpp)
target_link_libraries(tundralux_present_bench PRIVATE ${desktop_program_libraries}
  benchmark::benchmark)
