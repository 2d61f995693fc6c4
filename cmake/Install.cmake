# The headers, the library, and a package for find_package(kelvarn).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kelvarn)
install(DIRECTORY include/kelvarn TYPE INCLUDE)
install(TARGETS kelvarn kelvarn_headers EXPORT kelvarn INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT kelvarn NAMESPACE kelvarn:: FILE kelvarnConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(kelvarnConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kelvarnConfigVersion.cmake DESTINATION ${package_dir})
