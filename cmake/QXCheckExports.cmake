# Checks the export table of the Windows DLL: the interface classes and GetDorvCenter must
# be there; the internal drawing object, its memory counter and the service
# implementation must not.
# Run as: cmake -DDLL=<dll> -DOBJDUMP=<objdump> -DCXXFILT=<c++filt> -P QXCheckExports.cmake

set(exported_classes CMapFiles CMapReader CRoam CGeocoder CDORVCenter CMapCreate CMapService)
set(exported_functions GetDorvCenter)
set(hidden_classes CMapDraw CMemCounter CMapServiceImpl)

foreach(var DLL OBJDUMP CXXFILT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "QXCheckExports: ${var} is not set")
  endif()
endforeach()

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
foreach(name ${hidden_classes})
  string(REGEX MATCH "[^\n]*[^A-Za-z0-9_]${name}${word_end}[^\n]*" leak "\n${exports}")
  if(leak)
    string(STRIP "${leak}" leak)
    list(APPEND failures "${name} must stay inside the library, but the DLL exports: ${leak}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " report)
  message(FATAL_ERROR "export table of ${DLL}:\n  ${report}")
endif()
message(STATUS "export table of ${DLL} is as required")
