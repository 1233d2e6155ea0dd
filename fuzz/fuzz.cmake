# libFuzzer targets, built only with clang and -DVORNIKAT_FUZZ=ON:
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVORNIKAT_FUZZ=ON
#   cmake --build build-fuzz --target fuzz_all
# Each target links its own copy of the library's sources, compiled with the
# fuzzer's coverage instrumentation and the address and undefined-behaviour
# sanitizers; the normal library stays uninstrumented. scripts/fuzz.sh runs them.
option(VORNIKAT_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(VORNIKAT_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(WARNING "VORNIKAT_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++); no fuzz targets")
endif()

if(VORNIKAT_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(fuzzSanitizers -fsanitize=address,undefined -fno-sanitize-recover=all
                     -fno-omit-frame-pointer)

  get_target_property(fuzzCoreSources vornikat_core SOURCES)
  add_library(vornikat_fuzz_core STATIC ${fuzzCoreSources}
    ${PROJECT_SOURCE_DIR}/src/platform/fake/fake_host.cpp)
  target_include_directories(vornikat_fuzz_core PUBLIC
    ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_compile_definitions(vornikat_fuzz_core PUBLIC VORNIKAT_VERSION="${PROJECT_VERSION}")
  # A warning that only clang gives must not stop the fuzz build.
  target_compile_options(vornikat_fuzz_core PUBLIC
    -fsanitize=fuzzer-no-link ${fuzzSanitizers} -Wno-error)
  add_dependencies(vornikat_fuzz_core help_man_page)

  set(fuzzTargets arguments_fuzz template_fuzz wildcard_fuzz dos_path_fuzz command_tail_fuzz)
  foreach(fuzzTarget IN LISTS fuzzTargets)
    add_executable(${fuzzTarget} ${CMAKE_CURRENT_LIST_DIR}/${fuzzTarget}.cpp)
    target_link_libraries(${fuzzTarget} PRIVATE vornikat_fuzz_core)
    target_link_options(${fuzzTarget} PRIVATE -fsanitize=fuzzer ${fuzzSanitizers})
  endforeach()
  add_custom_target(fuzz_all DEPENDS ${fuzzTargets})
endif()
