# The sources of the map compiler besides its main: the program and the fuzz target that
# runs the compiler in-process are both built from them. Sets `out_var` to the sources of
# this folder and the default mapping, which is compiled in as bytes (so that the program
# needs no data file) into DefaultMapping.cpp in the caller's binary folder.
set(QX_MAPC_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(qx_mapc_core_sources out_var)
  file(GLOB sources CONFIGURE_DEPENDS ${QX_MAPC_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${QX_MAPC_SOURCE_DIR}/main.cpp)
  set(mapping ${QX_MAPC_SOURCE_DIR}/default.mapping)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${mapping})
  file(READ ${mapping} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," QX_MAPPING_BYTES "${hex}")
  configure_file(${QX_MAPC_SOURCE_DIR}/DefaultMapping.cpp.in
    ${CMAKE_CURRENT_BINARY_DIR}/DefaultMapping.cpp @ONLY)
  set(${out_var} ${sources} ${CMAKE_CURRENT_BINARY_DIR}/DefaultMapping.cpp PARENT_SCOPE)
endfunction()
