# Tests of the host engine and the tools. They run against map files that the map
# compiler makes from the OpenStreetMap extracts during the test run (the fixture
# HostMaps), and link the library with the host engine, as an application does.

set(QX_TEST_MAPS ${PROJECT_BINARY_DIR}/test-maps)

# Compiles the test maps: the extracts that Debian ships and the hand-written fixtures
# under tests/data/osm, one map file each.
function(qx_add_host_maps_fixture)
  if(TEST HostMaps OR NOT TARGET mapc)
    return()
  endif()
  add_test(NAME HostMaps COMMAND ${CMAKE_COMMAND}
    -DMAPC=$<TARGET_FILE:mapc> -DOUT=${QX_TEST_MAPS} -DOSM_DATA=${QX_OSM_DATA_DIR}
    -DFIXTURES=${PROJECT_SOURCE_DIR}/tests/data/osm
    -P ${PROJECT_SOURCE_DIR}/cmake/QXCompileTestMaps.cmake)
  set_tests_properties(HostMaps PROPERTIES FIXTURES_SETUP HostMaps)
endfunction()

# Registers one GoogleTest executable linked to the library and the host engine; it runs
# after the test maps are compiled and finds them in QX_TEST_MAPS.
function(qx_add_host_test name)
  add_executable(${name} ${ARGN})
  qx_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE QX_MapData GTest::gmock_main)
  foreach(engine XEL_Files XEL_Read XEL_Roam XEL_Geocode XEL_Image)
    if(TARGET ${engine})
      target_link_libraries(${name} PRIVATE ${engine})
    endif()
  endforeach()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED HostMaps
    ENVIRONMENT "QX_SOURCE_DIR=${PROJECT_SOURCE_DIR};QX_TEST_MAPS=${QX_TEST_MAPS};QX_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()
