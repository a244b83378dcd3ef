# Per-target defaults shared by every target of the project: language level, warnings as
# errors, hidden symbols and the optional sanitizers (AddressSanitizer with
# UndefinedBehaviorSanitizer, or ThreadSanitizer).

# Applies the project's compile settings to one target of our own code: C++17 for the
# stand-ins, engines, tools and tests.
function(qx_target_defaults target)
  target_compile_features(${target} PRIVATE cxx_std_17)
  qx_common_defaults(${target})
endfunction()

# C++03 is C++98 with its 2003 corrigendum; GCC names it -std=c++03, and the library's
# targets ask for it by that name.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(CMAKE_CXX98_STANDARD_COMPILE_OPTION "-std=c++03")
endif()

# The library's own targets are compiled as the device's compiler compiles them: C++03,
# without exceptions or run-time type information (the device's module runtime has
# neither), and function-local statics without a guard (the library takes no locks).
function(qx_library_defaults target)
  qx_common_defaults(${target})
  set_target_properties(${target} PROPERTIES CXX_STANDARD 98 CXX_STANDARD_REQUIRED ON)
  if(NOT MSVC)
    target_compile_options(${target} PRIVATE
      -pedantic-errors -fno-exceptions -fno-rtti -fno-threadsafe-statics)
  endif()
endfunction()

# What every target of our own code shares, whatever its language level.
function(qx_common_defaults target)
  set_target_properties(${target} PROPERTIES
    CXX_EXTENSIONS OFF
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
  if(WIN32)
    # Windows finds a program's DLLs in the program's own folder: every DLL and
    # executable of the build goes into one.
    set_target_properties(${target} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  endif()
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  endif()
  if(QX_SANITIZE)
    # The dynamic-type check (vptr) is left out: it needs the run-time type information
    # of every class it checks, and the library's classes have none, as on the device.
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero
      $<$<CXX_COMPILER_ID:GNU>:-fsanitize=bounds-strict> -fno-sanitize=vptr
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero
      $<$<CXX_COMPILER_ID:GNU>:-fsanitize=bounds-strict>)
  endif()
  if(QX_SANITIZE_THREAD)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# Adds a stand-in engine: a shared library of its own that defines the engine functions
# declared under source/MapData, all of them visible, as the engine libraries' are.
function(qx_add_engine_library target)
  add_library(${target} SHARED ${ARGN})
  qx_target_defaults(${target})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
  target_include_directories(${target} PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/source)
  if(WIN32)
    set_target_properties(${target} PROPERTIES WINDOWS_EXPORT_ALL_SYMBOLS ON PREFIX "")
    # Only the engine's own functions: the runtime linked into it stays inside.
    target_link_options(${target} PRIVATE
      -Wl,--exclude-libs,libgcc.a:libgcc_eh.a:libstdc++.a:libsupc++.a:libwinpthread.a)
    target_link_libraries(${target} PUBLIC gdi32)
  else()
    target_link_libraries(${target} PUBLIC QX_WinCE)
  endif()
endfunction()
