# Registers one GoogleTest executable with CTest, linked to the library's objects, the
# probe engine and GoogleMock. Extra sources may follow the first one.
function(qx_add_test name)
  add_executable(${name} ${ARGN})
  qx_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE QX_MapData_obj XEL_ProbeMock GTest::gmock_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
