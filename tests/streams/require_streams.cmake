# The generated test streams (tests/streams/make_streams.sh), for the test programs that
# decode them: QDX_GENERATED_STREAMS_DIR is where they are, and
# qdx_require_generated_streams(target) makes the tests of a qdx_add_gtest program wait for
# the ctest fixture that makes them, and tells the program the directory as the definition
# QDX_GENERATED_STREAMS.
set(QDX_GENERATED_STREAMS_DIR ${CMAKE_BINARY_DIR}/streams)

function(qdx_require_generated_streams target)
  target_compile_definitions(${target} PRIVATE QDX_GENERATED_STREAMS="${QDX_GENERATED_STREAMS_DIR}")
  # gtest_discover_tests lists the program's tests in <target>_TESTS when ctest reads its
  # file; this file, read after it, gives them the fixture.
  set(requirement ${CMAKE_CURRENT_BINARY_DIR}/${target}_requires_streams.cmake)
  file(WRITE ${requirement}
       "if(${target}_TESTS)\n"
       "  set_tests_properties(\${${target}_TESTS} PROPERTIES FIXTURES_REQUIRED generated_streams)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${requirement})
endfunction()
