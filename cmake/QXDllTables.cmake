# Reads the tables of a Windows DLL as objdump prints them, for the checks of what the
# library exports and imports.

# Sets `imports_out` to the text of the DLL's import tables and `exports_out` to the names
# of its export table (empty when it has none). With a c++filt program the names are
# demangled (the i686 c++filt takes them without their leading underscore).
function(qx_dll_tables objdump dll cxxfilt imports_out exports_out)
  if(cxxfilt)
    execute_process(COMMAND ${objdump} -p ${dll} COMMAND ${cxxfilt} -n
      OUTPUT_VARIABLE table RESULTS_VARIABLE results)
    set(success "0;0")
  else()
    execute_process(COMMAND ${objdump} -p ${dll} OUTPUT_VARIABLE table RESULTS_VARIABLE results)
    set(success "0")
  endif()
  if(NOT results STREQUAL success)
    message(FATAL_ERROR "cannot read the tables of ${dll}")
  endif()
  set(exports "")
  string(FIND "${table}" "[Ordinal/Name Pointer] Table" start)
  if(start GREATER_EQUAL 0)
    string(SUBSTRING "${table}" ${start} -1 exports)
    # The table ends at the first empty line; the sections that follow it are not names.
    string(FIND "${exports}" "\n\n" end)
    if(end GREATER 0)
      string(SUBSTRING "${exports}" 0 ${end} exports)
    endif()
  endif()
  # The import tables come before the export table.
  set(imports "")
  string(FIND "${table}" "The Import Tables" start)
  if(start GREATER_EQUAL 0)
    string(SUBSTRING "${table}" ${start} -1 imports)
    string(FIND "${imports}" "[Ordinal/Name Pointer] Table" end)
    if(end GREATER 0)
      string(SUBSTRING "${imports}" 0 ${end} imports)
    endif()
  endif()
  set(${imports_out} "${imports}" PARENT_SCOPE)
  set(${exports_out} "${exports}" PARENT_SCOPE)
endfunction()
