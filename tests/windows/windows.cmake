# Unit tests of the Windows build, run through the cross-compiling emulator
# (Wine) by ctest. No Windows build of GoogleTest is installed, so it is
# built here from its sources (Debian's googletest package).
#
# Left out, as they run in the POSIX build only: the POSIX host's own tests
# and the DOS layer's tests on POSIX temporary trees (its in-memory half runs
# here through the fake host, which plays either host), and the end-to-end
# harness, which starts programs the POSIX way. The end-to-end checks of
# vornikat.exe are scripts/test-windows.sh.
set(VORNIKAT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${VORNIKAT_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest is not held to this project's warnings.
foreach(gtestTarget IN ITEMS gtest gtest_main)
  set_property(TARGET ${gtestTarget} PROPERTY COMPILE_OPTIONS "")
endforeach()
include(GoogleTest)

file(GLOB_RECURSE windowsUnitTests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*_test.cpp)
list(FILTER windowsUnitTests EXCLUDE REGEX "/src/platform/posix/posix_[^/]*_test\\.cpp$")
add_executable(vornikat_tests ${windowsUnitTests} ${CMAKE_CURRENT_LIST_DIR}/windows_host_test.cpp)
target_sources(vornikat_tests PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/int21/command_line.cpp
                                      ${PROJECT_SOURCE_DIR}/src/platform/int21/path_rules.cpp)
target_link_libraries(vornikat_tests PRIVATE vornikat_test_support gtest gtest_main)
target_include_directories(vornikat_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
gtest_discover_tests(vornikat_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                     PROPERTIES TIMEOUT 120)
