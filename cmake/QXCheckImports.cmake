# Checks the import table of the device build's QX_MapData.dll: it may import from
# coredll.dll, the logging library QX_Log4cpp.dll and the engine's DLLs only, and from
# coredll.dll only functions that the device's coredll.dll has. Before judging the DLL,
# the check runs itself over tables with one fault each.
# Run as: cmake -DDLL=<dll> -DOBJDUMP=<objdump> -DCOREDLL_LIST=<file>
#           -DENGINE_DLLS=<a.dll|b.dll> -P QXCheckImports.cmake

cmake_policy(VERSION 3.25)

foreach(var DLL OBJDUMP COREDLL_LIST ENGINE_DLLS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "QXCheckImports: ${var} is not set")
  endif()
endforeach()

file(STRINGS ${COREDLL_LIST} coredll_names REGEX "^[^#]")
string(REPLACE "|" ";" allowed_dlls "coredll.dll;QX_Log4cpp.dll;${ENGINE_DLLS}")
string(TOLOWER "${allowed_dlls}" allowed_dlls)

include(${CMAKE_CURRENT_LIST_DIR}/QXDllTables.cmake)
qx_dll_tables(${OBJDUMP} ${DLL} "" table exports)
if(table STREQUAL "")
  message(FATAL_ERROR "${DLL} has no import table")
endif()

# Sets `out` to the faults of an import table listing.
function(qx_import_faults table out)
  set(faults "")
  set(dll "")
  set(seen_coredll FALSE)
  string(REGEX MATCHALL "[^\n]+" lines "${table}")
  foreach(line IN LISTS lines)
    if(line MATCHES "DLL Name: ([^ ]+)")
      set(dll "${CMAKE_MATCH_1}")
      string(TOLOWER "${dll}" lower)
      if(NOT lower IN_LIST allowed_dlls)
        list(APPEND faults "imports from ${dll}, which the device build must not need")
      endif()
      if(lower STREQUAL "coredll.dll")
        set(seen_coredll TRUE)
      endif()
    elseif(line MATCHES "^\t[0-9a-f]+\t +[0-9]+  ([^ ]+)$")
      string(TOLOWER "${dll}" lower)
      if(lower STREQUAL "coredll.dll" AND NOT CMAKE_MATCH_1 IN_LIST coredll_names)
        list(APPEND faults "imports ${CMAKE_MATCH_1} from coredll.dll, which has no such function")
      endif()
    endif()
  endforeach()
  if(NOT seen_coredll)
    list(APPEND faults "imports nothing from coredll.dll")
  endif()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

set(probes
  "another system DLL|\n\tDLL Name: KERNEL32.dll\n\t1000\t    0  GetTickCount\n"
  "a function coredll.dll lacks|\n\tDLL Name: coredll.dll\n\t1000\t    0  tmpfile\n")
foreach(probe IN LISTS probes)
  string(FIND "${probe}" "|" bar)
  string(SUBSTRING "${probe}" 0 ${bar} fault)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${probe}" ${bar} -1 extra)
  qx_import_faults("${table}${extra}" probe_faults)
  if(NOT probe_faults)
    message(FATAL_ERROR "QXCheckImports does not see a fault: ${fault}")
  endif()
endforeach()

qx_import_faults("${table}" failures)
if(failures)
  list(JOIN failures "\n  " report)
  message(FATAL_ERROR "imports of ${DLL}:\n  ${report}")
endif()
message(STATUS "${DLL} imports only from coredll.dll, the logging library and the engine")
