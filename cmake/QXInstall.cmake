# Installs QX_MapData with its platform stand-ins as the package QXMapData, for
# find_package(QXMapData) and pkg-config.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QX_INSTALL_TARGETS QX_MapData QX_Log4cpp)
if(TARGET QX_WinCE)
  list(APPEND QX_INSTALL_TARGETS QX_WinCE)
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
configure_file(${PROJECT_SOURCE_DIR}/cmake/QXMapData.pc.in
  ${PROJECT_BINARY_DIR}/QXMapData.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/QXMapData.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
