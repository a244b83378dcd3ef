# Checks what the library's object files need from outside (the Windows build): only
# functions of the device's core library coredll.dll, the engine's functions, the logging
# library's log4cpp_Info and Timer, and from the compiler's runtime what a Windows CE
# compiler links into every module (atexit, operator new and delete, the pure-virtual
# handler, libgcc's integer helpers). It also fails on a static constructor, as nothing
# may be built when the module is loaded. Before judging the library, the check runs
# itself over listings with one fault each, so that a check that stopped seeing a fault
# fails too.
# Run as: cmake -DNM=<nm> -DCXXFILT=<c++filt> -DOBJECTS=<a|b|...> -DCOREDLL_LIST=<file>
#           -DENGINE_HEADERS=<folder> -DLIBGCC=<libgcc.a> -P QXCheckObjectSymbols.cmake

cmake_policy(VERSION 3.25)

foreach(var NM CXXFILT OBJECTS COREDLL_LIST ENGINE_HEADERS LIBGCC)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "QXCheckObjectSymbols: ${var} is not set")
  endif()
endforeach()

# The name as the list and the headers write it: no import prefix, no leading underscore
# of the x86 C naming, no __stdcall decoration.
# (REGEX REPLACE would take every leading underscore: its ^ anchors at each match.)
function(qx_plain_name symbol out)
  if(symbol MATCHES "^__imp_(.*)$")
    set(symbol "${CMAKE_MATCH_1}")
  endif()
  if(symbol MATCHES "^_(.*)$")
    set(symbol "${CMAKE_MATCH_1}")
  endif()
  if(symbol MATCHES "^(.*)@[0-9]+$")
    set(symbol "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${symbol}" PARENT_SCOPE)
endfunction()

# coredll.dll's functions.
file(STRINGS ${COREDLL_LIST} coredll_names REGEX "^[^#]")

# The engine's functions, as the engine headers declare them.
file(GLOB engine_headers ${ENGINE_HEADERS}/XEL_*.h)
set(engine_names "")
foreach(header IN LISTS engine_headers)
  file(READ ${header} text)
  string(REGEX MATCHALL "Xel[A-Za-z0-9_]+[ \t]*\\(" found "${text}")
  foreach(name IN LISTS found)
    string(REGEX REPLACE "[ \t]*\\($" "" name "${name}")
    list(APPEND engine_names ${name})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES engine_names)
if(NOT engine_names)
  message(FATAL_ERROR "no engine function declared under ${ENGINE_HEADERS}")
endif()

# The integer helpers and stack probes of libgcc, which the compiler calls by itself.
execute_process(COMMAND ${NM} --defined-only ${LIBGCC}
  OUTPUT_VARIABLE libgcc_listing RESULT_VARIABLE failed ERROR_QUIET)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${LIBGCC}")
endif()
string(REGEX MATCHALL "[^\n]* [TDRB] [^\n]+" libgcc_lines "${libgcc_listing}")
set(libgcc_names "")
foreach(line IN LISTS libgcc_lines)
  string(REGEX REPLACE "^.* [TDRB] " "" symbol "${line}")
  qx_plain_name("${symbol}" plain)
  list(APPEND libgcc_names "${plain}")
endforeach()

# What a CE compiler's static runtime links into every module, as C names and as the
# beginnings of demangled C++ names.
set(runtime_names atexit __cxa_pure_virtual)
set(runtime_prefixes "operator new(" "operator new[](" "operator delete(" "operator delete[](" "std::nothrow")
# The logging library's call and stopwatch.
set(log_prefixes "log4cpp_Info(" "Timer::")

# Reads one nm listing per object: `defined` and `needed` get the raw symbols.
function(qx_read_objects objects defined_out needed_out constructors_out)
  set(defined "")
  set(needed "")
  set(constructors "")
  foreach(object IN LISTS objects)
    execute_process(COMMAND ${NM} ${object} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${NM} could not read ${object}")
    endif()
    string(REGEX MATCHALL "[^\n]+" lines "${listing}")
    foreach(line IN LISTS lines)
      if(line MATCHES "^ +U ([^ ]+)$")
        list(APPEND needed "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^[0-9a-f]+ [A-Z] ([^ ]+)$")
        list(APPEND defined "${CMAKE_MATCH_1}")
        if(CMAKE_MATCH_1 MATCHES "_GLOBAL__sub_I_")
          list(APPEND constructors "${object}")
        endif()
      endif()
    endforeach()
  endforeach()
  set(${defined_out} "${defined}" PARENT_SCOPE)
  set(${needed_out} "${needed}" PARENT_SCOPE)
  set(${constructors_out} "${constructors}" PARENT_SCOPE)
endfunction()

# Sets `out` to the faults: each needed name that nothing allows, demangled.
function(qx_symbol_faults defined needed constructors out)
  set(faults "")
  foreach(object IN LISTS constructors)
    list(APPEND faults "a static object is built when the module is loaded: ${object}")
  endforeach()
  set(plain_defined "")
  foreach(symbol IN LISTS defined)
    qx_plain_name("${symbol}" plain)
    list(APPEND plain_defined "${plain}")
  endforeach()
  list(REMOVE_DUPLICATES needed)
  foreach(symbol IN LISTS needed)
    qx_plain_name("${symbol}" plain)
    if(plain IN_LIST plain_defined OR plain IN_LIST coredll_names OR plain IN_LIST libgcc_names
       OR plain IN_LIST runtime_names)
      continue()
    endif()
    # The target's c++filt takes the name with its leading underscore.
    string(REGEX REPLACE "^__imp_" "" linker_name "${symbol}")
    execute_process(COMMAND ${CXXFILT} "${linker_name}" OUTPUT_VARIABLE readable
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(allowed FALSE)
    foreach(prefix IN LISTS runtime_prefixes log_prefixes)
      string(FIND "${readable}" "${prefix}" at)
      if(at EQUAL 0)
        set(allowed TRUE)
      endif()
    endforeach()
    if(readable MATCHES "^(Xel[A-Za-z0-9_]+)\\(" AND CMAKE_MATCH_1 IN_LIST engine_names)
      set(allowed TRUE)
    endif()
    if(NOT allowed)
      if(readable STREQUAL linker_name)
        set(readable "${plain}")
      endif()
      list(APPEND faults "${readable} (${symbol})")
    endif()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" objects "${OBJECTS}")
qx_read_objects("${objects}" defined needed constructors)
if(NOT defined OR NOT needed)
  message(FATAL_ERROR "no symbols read from the objects: ${OBJECTS}")
endif()

# The check itself: listings with one fault each must fail.
set(probes
  "C runtime function the device lacks|__imp__tmpfile|"
  "8-bit Win32 function|__imp__GetTempPathA@8|"
  "C++ runtime|__ZSt9terminatev|"
  "exception handling|___gxx_personality_v0|"
  "engine function not declared|__Z14XelMadeUpThingv|"
  "static constructor||probe.obj")
foreach(probe IN LISTS probes)
  string(REPLACE "|" ";" fields "${probe}")
  list(GET fields 0 fault)
  list(GET fields 1 extra_needed)
  list(GET fields 2 extra_constructor)
  qx_symbol_faults("${defined}" "${needed};${extra_needed}" "${extra_constructor}" probe_faults)
  if(NOT probe_faults)
    message(FATAL_ERROR "QXCheckObjectSymbols does not see a fault: ${fault}")
  endif()
endforeach()

qx_symbol_faults("${defined}" "${needed}" "${constructors}" failures)
if(failures)
  list(JOIN failures "\n  " report)
  message(FATAL_ERROR "the library's objects need what the device does not have:\n  ${report}")
endif()
list(LENGTH objects count)
message(STATUS "the ${count} objects of the library need only what the device has")
