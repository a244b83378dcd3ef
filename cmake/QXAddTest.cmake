# Registers one GoogleTest executable with CTest, linked to the library's objects, the
# probe engine and GoogleMock. Extra sources may follow the first one. In a cross build
# whose programs run through an emulator on this host (qemu), QX_TEST_EMULATOR holds that
# command as string literals, for the programs a test starts itself; under Wine a Windows
# program starts another one directly.
function(qx_add_test name)
  add_executable(${name} ${ARGN})
  qx_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # In the device build a test of the exported interface alone runs against the DLL as
  # it ships; the other tests reach the internal classes through the same objects.
  if(QX_WINCE AND name IN_LIST QX_INTERFACE_TESTS)
    target_link_libraries(${name} PRIVATE QX_MapData XEL_ProbeMock GTest::gmock_main)
  else()
    target_link_libraries(${name} PRIVATE QX_MapData_obj XEL_ProbeMock GTest::gmock_main)
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT WIN32)
    set(words "")
    foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
      string(APPEND words "\"${word}\",")
    endforeach()
    target_compile_definitions(${name} PRIVATE "QX_TEST_EMULATOR=${words}")
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
