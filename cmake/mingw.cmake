# Cross-building for Windows with MinGW-w64; the results run under Wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# The MinGW root, and the libraries that scripts/setup cross-builds. Only static ones are taken,
# so that the programs need no DLL of them.
cmake_path(SET KELVARN_WINDOWS_ROOT NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../.deps/windows/root")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${KELVARN_WINDOWS_ROOT})
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
