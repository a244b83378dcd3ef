# Installs QX_MapData with its platform stand-ins as the package QXMapData, for
# find_package(QXMapData) and pkg-config; with the host engine, its five libraries join
# the package and the tools, the sample data set and the docs are installed too.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QX_INSTALL_TARGETS QX_MapData QX_Log4cpp)
if(TARGET QX_WinCE)
  list(APPEND QX_INSTALL_TARGETS QX_WinCE)
endif()
# The host engine's libraries and the core they share; an application links the five
# XEL_ targets next to QX_MapData.
foreach(engine XEL_HostData XEL_Files XEL_Read XEL_Roam XEL_Geocode XEL_Image)
  if(TARGET ${engine})
    list(APPEND QX_INSTALL_TARGETS ${engine})
  endif()
endforeach()
if(NOT WIN32)
  # The libraries find each other in their own folder wherever the package is installed.
  set_target_properties(${QX_INSTALL_TARGETS} PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()
install(TARGETS ${QX_INSTALL_TARGETS} EXPORT QXMapDataTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/source/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/QX_MapData
  FILES_MATCHING PATTERN "*.h")
install(EXPORT QXMapDataTargets NAMESPACE QXMapData::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QXMapData)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QXMapDataConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QXMapDataConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QXMapData)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QXMapDataConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QXMapDataConfig.cmake
  ${PROJECT_BINARY_DIR}/QXMapDataConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QXMapData)
# pkg-config files that name the prefix relative to their own folder (${pcfiledir}), so
# that `cmake --install --prefix P` and a moved tree both work: one ".." for each part of
# the library folder, and one for pkgconfig/.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  message(FATAL_ERROR "the pkg-config files need CMAKE_INSTALL_LIBDIR and "
    "CMAKE_INSTALL_INCLUDEDIR relative to the prefix")
endif()
set(QX_PC_TO_PREFIX "..")
string(REPLACE "/" ";" qx_libdir_parts "${CMAKE_INSTALL_LIBDIR}")
foreach(part ${qx_libdir_parts})
  if(NOT part STREQUAL "" AND NOT part STREQUAL ".")
    string(APPEND QX_PC_TO_PREFIX "/..")
  endif()
endforeach()
set(QX_PC_FILES QXMapData)
if(TARGET XEL_Image)
  list(APPEND QX_PC_FILES QXMapData-host)
endif()
foreach(pc ${QX_PC_FILES})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# qxmap, the sample data set and the docs; called once the tools exist (from data/sample,
# added after tools/). mapc and citygen install themselves. Installed programs find the
# libraries in ../lib.
function(qx_install_host_tools)
  include(GNUInstallDirs)
  foreach(tool qxmap mapc citygen)
    if(TARGET ${tool})
      set_target_properties(${tool} PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
    endif()
  endforeach()
  if(TARGET qxmap)
    install(TARGETS qxmap RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endfunction()
