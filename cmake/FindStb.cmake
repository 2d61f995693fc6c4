# The stb headers: the system's, those that scripts/setup unpacks, or KELVARN_STB_DIR.

find_path(KELVARN_STB_DIR stb_image_resize2.h
  PATHS /usr/include ${PROJECT_SOURCE_DIR}/.deps/stb/usr/include
  PATH_SUFFIXES stb
  NO_CMAKE_FIND_ROOT_PATH
  DOC "The folder that holds stb_image_resize2.h")

if(NOT EXISTS "${KELVARN_STB_DIR}/stb_image_resize2.h")
  message(FATAL_ERROR "stb_image_resize2.h was not found. Run scripts/setup, or configure with "
                      "-DKELVARN_STB_DIR=<the folder that holds it>.")
endif()

add_library(Stb::Stb INTERFACE IMPORTED)
target_include_directories(Stb::Stb INTERFACE ${KELVARN_STB_DIR})
set(Stb_FOUND TRUE)
