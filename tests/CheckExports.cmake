# Checks the dynamic symbol table of the shared library: every name in REQUIRED must be
# exported, no name in FORBIDDEN may be. Run as
#   cmake -DNM=<nm> -DLIBRARY=<file> -DREQUIRED=<a;b> -DFORBIDDEN=<c;d> -P CheckExports.cmake
execute_process(COMMAND ${NM} -DC --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
foreach(name IN LISTS REQUIRED)
  string(FIND "${symbols}" "${name}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "not exported: ${name}")
  endif()
endforeach()
foreach(name IN LISTS FORBIDDEN)
  string(FIND "${symbols}" "${name}" at)
  if(NOT at EQUAL -1)
    message(SEND_ERROR "exported although internal: ${name}")
  endif()
endforeach()
