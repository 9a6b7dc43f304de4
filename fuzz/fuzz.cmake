# The libFuzzer targets, one program per reader of outside bytes, and the seed writer.
# Included when TUNDRALUX_FUZZ is on (clang; everything is built with ASan and UBSan and
# instrumented for coverage). scripts/fuzz builds this tree in build-fuzz and runs them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)

add_library(tundralux_fuzz_entries OBJECT ${fuzz_entry_sources}
  ${CMAKE_SOURCE_DIR}/tests/unit/picture_files.cpp ${CMAKE_SOURCE_DIR}/tests/unit/cell_reference.cpp)
target_include_directories(tundralux_fuzz_entries PUBLIC src fuzz tests/unit)

foreach(target IN ITEMS picture_jpeg picture_bmp asset_bitmap picture_name text_drawing cell_entry)
  string(REPLACE "_" ";" words ${target})
  set(entry "")
  foreach(word IN LISTS words)
    string(SUBSTRING ${word} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${word} 1 -1 rest)
    string(APPEND entry ${first}${rest})
  endforeach()
  add_executable(fuzz_${target} fuzz/fuzzer_main.cpp)
  target_compile_definitions(fuzz_${target} PRIVATE TUNDRALUX_FUZZ_ENTRY=fuzz::${entry})
  target_link_libraries(fuzz_${target} PRIVATE tundralux_fuzz_entries
    ${scripted_program_libraries} PkgConfig::TURBOJPEG)
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
endforeach()

add_executable(tundralux_fuzz_seeds fuzz/make_seeds.cpp ${CMAKE_SOURCE_DIR}/tests/unit/picture_files.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/bmp_kinds.cpp)
target_include_directories(tundralux_fuzz_seeds PRIVATE src fuzz tests/unit)
target_link_libraries(tundralux_fuzz_seeds PRIVATE ${scripted_program_libraries}
  PkgConfig::TURBOJPEG)
