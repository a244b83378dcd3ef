# Checks what the shared library exports: the interface classes and GetDorvCenter must be
# there; the internal drawing object, its memory counter, the service implementation and
# its stand-ins must not. Reads the dynamic symbol table on POSIX hosts and the export
# table of the DLL on Windows.
# Run as: cmake -DLIBRARY=<file> -DNM=<nm> -P QXCheckExports.cmake
#     or: cmake -DDLL=<dll> -DOBJDUMP=<objdump> -DCXXFILT=<c++filt> -P QXCheckExports.cmake

set(exported_classes CMapFiles CMapReader CRoam CGeocoder CDORVCenter CMapCreate CMapService)
set(exported_functions GetDorvCenter)
set(hidden_names CMapDraw CMemCounter CMapServiceImpl UnavailableMapService DrawOverlayCallback)

if(DEFINED LIBRARY)
  foreach(var NM)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "QXCheckExports: ${var} is not set")
    endif()
  endforeach()
  set(module ${LIBRARY})
  execute_process(COMMAND ${NM} -DC --defined-only ${LIBRARY}
    OUTPUT_VARIABLE exports RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
  endif()
else()
  foreach(var DLL OBJDUMP CXXFILT)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "QXCheckExports: ${var} is not set")
    endif()
  endforeach()
  set(module ${DLL})
  # The export table with its names demangled (the names carry no leading underscore).
  execute_process(
    COMMAND ${OBJDUMP} -p ${DLL}
    COMMAND ${CXXFILT} -n
    OUTPUT_VARIABLE table
    RESULTS_VARIABLE results)
  if(NOT results STREQUAL "0;0")
    message(FATAL_ERROR "cannot read the export table of ${DLL}")
  endif()
  string(FIND "${table}" "[Ordinal/Name Pointer] Table" start)
  if(start LESS 0)
    message(FATAL_ERROR "${DLL} exports nothing")
  endif()
  string(SUBSTRING "${table}" ${start} -1 exports)
  # The table ends at the first empty line; the sections that follow it are not names.
  string(FIND "${exports}" "\n\n" end)
  if(end GREATER 0)
    string(SUBSTRING "${exports}" 0 ${end} exports)
  endif()
endif()

set(failures "")
set(word_end "([^A-Za-z0-9_]|$)")
foreach(name ${exported_classes})
  if(NOT exports MATCHES "Velmor::${name}::")
    list(APPEND failures "no operation of Velmor::${name} is exported")
  endif()
endforeach()
foreach(name ${exported_functions})
  if(NOT exports MATCHES "Velmor::${name}\\(")
    list(APPEND failures "Velmor::${name} is not exported")
  endif()
endforeach()
foreach(name ${hidden_names})
  string(REGEX MATCH "[^\n]*[^A-Za-z0-9_]${name}${word_end}[^\n]*" leak "\n${exports}")
  if(leak)
    string(STRIP "${leak}" leak)
    list(APPEND failures "${name} must stay inside the library, but it is exported: ${leak}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " report)
  message(FATAL_ERROR "exports of ${module}:\n  ${report}")
endif()
message(STATUS "exports of ${module} are as required")
