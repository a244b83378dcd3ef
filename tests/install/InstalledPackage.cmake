# Run as a test: installs the build into WORK/installed, moves the tree to WORK/moved (a
# package must not remember where it was installed), builds Consumer.cpp with the flags
# pkg-config gives for QXMapData and QXMapData-host and with find_package(QXMapData), and
# runs both programs on the installed sample data set. FLAGS: the sanitizers of the build,
# which its programs need too.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}): ${out}${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE} --install ${BUILD_DIR} --prefix ${WORK}/installed)
file(RENAME ${WORK}/installed ${WORK}/moved)
set(prefix ${WORK}/moved)
file(GLOB pcdirs LIST_DIRECTORIES true ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
if(NOT pcdirs)
  message(FATAL_ERROR "no pkgconfig folder below ${prefix}")
endif()
list(GET pcdirs 0 pcdir)
get_filename_component(libdir ${pcdir} DIRECTORY)

# pkg-config alone: every folder it names lies in the moved tree, and the flags build it.
set(ENV{PKG_CONFIG_PATH} ${pcdir})
set(ENV{PKG_CONFIG_LIBDIR} ${pcdir})
run(${PKG_CONFIG} --cflags --libs QXMapData QXMapData-host)
string(STRIP "${run_output}" flags)
string(REGEX MATCHALL "-[IL][^ ]+" folders "${flags}")
foreach(folder ${folders})
  string(SUBSTRING "${folder}" 2 -1 path)
  get_filename_component(path "${path}" REALPATH)
  string(FIND "${path}" "${prefix}" at)
  if(NOT at EQUAL 0 OR NOT IS_DIRECTORY "${path}")
    message(FATAL_ERROR "pkg-config names ${folder}, not a folder of ${prefix}: ${flags}")
  endif()
endforeach()
separate_arguments(flag_list UNIX_COMMAND "${flags}")
separate_arguments(extra_flags UNIX_COMMAND "${FLAGS}")
run(${CXX} -std=c++17 ${extra_flags} ${SOURCE} ${flag_list} -o ${WORK}/consumer-pkg-config)

# find_package(QXMapData), as an application's CMake project writes it.
file(MAKE_DIRECTORY ${WORK}/cmake-consumer)
file(WRITE ${WORK}/cmake-consumer/CMakeLists.txt "
cmake_minimum_required(VERSION 3.16)
project(Consumer CXX)
find_package(QXMapData REQUIRED)
add_executable(consumer ${SOURCE})
target_link_libraries(consumer PRIVATE QXMapData::QX_MapData QXMapData::XEL_Files
  QXMapData::XEL_Read QXMapData::XEL_Roam QXMapData::XEL_Geocode QXMapData::XEL_Image)
")
run(${CMAKE} -S ${WORK}/cmake-consumer -B ${WORK}/cmake-consumer/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${FLAGS}")
run(${CMAKE} --build ${WORK}/cmake-consumer/build)

set(ENV{LD_LIBRARY_PATH} ${libdir})
foreach(program ${WORK}/consumer-pkg-config ${WORK}/cmake-consumer/build/consumer)
  run(${program} ${prefix}/share/qxmap/sample)
  string(STRIP "${run_output}" areas)
  if(NOT areas MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "${program} printed '${areas}', not a count of areas")
  endif()
endforeach()
