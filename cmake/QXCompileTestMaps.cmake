# Run as a test: compiles the test maps with mapc into OUT. Each extract becomes
# <name>.qxm; a missing extract fails with the command that provides it.
file(MAKE_DIRECTORY ${OUT})
set(extracts
  "west-oakland|West-Oakland.osm.bz2"
  "village|planet_10.068,48.135_10.071,48.137.osm"
  "world|boundaries.osm")
foreach(entry ${extracts})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  if(NOT EXISTS "${OSM_DATA}/${file}")
    message(FATAL_ERROR "missing ${OSM_DATA}/${file}: run scripts/osm-data")
  endif()
  list(APPEND jobs "${name}|${OSM_DATA}/${file}")
endforeach()
file(GLOB fixtures ${FIXTURES}/*.osm)
foreach(fixture ${fixtures})
  get_filename_component(name ${fixture} NAME_WE)
  list(APPEND jobs "${name}|${fixture}")
endforeach()
foreach(job ${jobs})
  string(FIND "${job}" "|" bar)
  string(SUBSTRING "${job}" 0 ${bar} name)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${job}" ${start} -1 input)
  execute_process(COMMAND ${MAPC} -o ${OUT}/${name}.qxm ${input}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "mapc failed on ${input}: ${errors}")
  endif()
endforeach()
