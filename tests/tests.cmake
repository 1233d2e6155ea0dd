find_package(GTest REQUIRED)
include(GoogleTest)

# Unit tests sit beside their code; end-to-end tables live in tests/e2e.
file(GLOB_RECURSE unitTests CONFIGURE_DEPENDS src/*_test.cpp)
file(GLOB e2eTests CONFIGURE_DEPENDS tests/e2e/*.cpp)
add_executable(vornikat_tests ${unitTests} ${e2eTests})
target_link_libraries(vornikat_tests PRIVATE vornikat_test_support GTest::gtest GTest::gtest_main)
target_include_directories(vornikat_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_compile_definitions(vornikat_tests PRIVATE
  VORNIKAT_BINARY="$<TARGET_FILE:vornikat>"
  VORNIKAT_INTERPRETER="$<TARGET_FILE:command_com>"
  VORNIKAT_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
add_dependencies(vornikat_tests vornikat command_com)
gtest_discover_tests(vornikat_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# The copy tables once more with the interpreter as a process: a build of it
# that differs by one byte is not carried out in-process.
set(interpreterAsProcess ${CMAKE_CURRENT_BINARY_DIR}/command-process.com)
add_custom_command(TARGET command_com POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:command_com> ${interpreterAsProcess}
  COMMAND sh -c "printf '\\n' >> '${interpreterAsProcess}'"
  VERBATIM)
gtest_discover_tests(vornikat_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX "AsProcess."
  TEST_FILTER "TransferEndToEnd.*:FaultDuringRun.*:KillAtAnyMoment.*"
  PROPERTIES TIMEOUT 300 ENVIRONMENT "VORNIKAT_E2E_INTERPRETER=${interpreterAsProcess}")

# What `cmake --install` puts in place, and that man renders the installed page.
add_test(NAME InstallCheck.InstallsTheProgramsAndARenderableManPage
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/install_check.sh ${CMAKE_BINARY_DIR})

# The real-DOS layer's rules and its command-tail split are plain C++: their
# unit tests run here too.
target_sources(vornikat_tests PRIVATE
  src/platform/int21/command_line.cpp src/platform/int21/path_rules.cpp)

# Tab completion in interactive bash and zsh, driven in a terminal.
add_test(NAME CompletionCheck.CompletesInBashAndZsh
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/completion/completion_test.sh ${CMAKE_CURRENT_SOURCE_DIR})
set_tests_properties(CompletionCheck.CompletesInBashAndZsh PROPERTIES TIMEOUT 300)
