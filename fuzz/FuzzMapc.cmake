# The map compiler on hostile OpenStreetMap input: the compiler's sources (all of
# tools/mapc but its main) compiled into one instrumented object library over the host
# engine's objects above, which hold the format it writes and the reading that checks it.
# libosmium is header-only; its readers need zlib, bzip2, expat and threads.
include(${PROJECT_SOURCE_DIR}/tools/mapc/MapcCore.cmake)
qx_mapc_core_sources(QX_FUZZ_MAPC_SOURCES)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(EXPAT REQUIRED)

add_library(QX_FuzzMapcCore OBJECT ${QX_FUZZ_MAPC_SOURCES}
  ${PROJECT_SOURCE_DIR}/tests/tools/mapc/MapFileCheck.cpp)
qx_target_defaults(QX_FuzzMapcCore)
target_include_directories(QX_FuzzMapcCore PUBLIC ${QX_MAPC_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/tests/tools/mapc)
target_link_libraries(QX_FuzzMapcCore PUBLIC QX_FuzzHostEngine ZLIB::ZLIB BZip2::BZip2
  EXPAT::EXPAT Threads::Threads)
# libosmium's coordinate parser (Debian's 2.19) multiplies past int64 for a coordinate
# with a large exponent ("1e30"); the result is refused or off the globe either way, so
# that overflow is not reported, and only there.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/FuzzMapc.ignorelist
  "[signed-integer-overflow]\nfun:*string_to_location_coordinate*\n")
target_compile_options(QX_FuzzMapcCore PRIVATE
  -fsanitize=fuzzer-no-link,${QX_FUZZ_SANITIZERS} -fno-sanitize-recover=all
  -fsanitize-ignorelist=${CMAKE_CURRENT_BINARY_DIR}/FuzzMapc.ignorelist)

add_executable(FuzzMapc FuzzMapc.cpp)
qx_target_defaults(FuzzMapc)
target_compile_options(FuzzMapc PRIVATE
  -fsanitize=fuzzer,${QX_FUZZ_SANITIZERS} -fno-sanitize-recover=all)
target_link_options(FuzzMapc PRIVATE -fsanitize=fuzzer,${QX_FUZZ_SANITIZERS})
target_link_libraries(FuzzMapc PRIVATE QX_FuzzMapcCore QX_FuzzHostEngine)
