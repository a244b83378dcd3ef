# Installs the browser test's npm packages into the build folder: copies package.json and
# package-lock.json into DIR and runs `npm ci` there, unless DIR already holds the packages
# of the same lock file. Puppeteer is told not to fetch a browser: the test uses the
# machine's Chromium.
foreach(var SOURCE_DIR DIR NPM)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "NpmCi.cmake needs -D${var}=...")
  endif()
endforeach()
file(MAKE_DIRECTORY ${DIR})
set(lock ${SOURCE_DIR}/package-lock.json)
set(stamp ${DIR}/node_modules/.qx-installed-lock)
if(EXISTS ${stamp} AND EXISTS ${DIR}/node_modules/puppeteer-core/package.json)
  file(SHA256 ${lock} wanted)
  file(READ ${stamp} installed)
  if(wanted STREQUAL installed)
    return()
  endif()
endif()
file(COPY ${SOURCE_DIR}/package.json ${lock} DESTINATION ${DIR})
set(ENV{PUPPETEER_SKIP_DOWNLOAD} 1)
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm ci failed in ${DIR} (${result})")
endif()
file(SHA256 ${lock} wanted)
file(WRITE ${stamp} ${wanted})
