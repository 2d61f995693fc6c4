# The flags of every target, and those of the code that holds vector kernels.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(PROJECT_IS_TOP_LEVEL AND NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()

# The format says where a multiply and an add are fused; the compiler must not add to that.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-ffp-contract=off>")

set(KELVARN_VECTOR_FLAGS -mavx2 -mfma -mbmi2 -mf16c)

if(MINGW)
  # GCC does not align 32-byte stack slots on Windows.
  list(APPEND KELVARN_VECTOR_FLAGS -Wa,-muse-unaligned-vector-move)
  add_link_options(-static)
endif()

if(KELVARN_SANITIZERS)
  add_compile_options(-fsanitize=${KELVARN_SANITIZERS} -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KELVARN_SANITIZERS})
endif()
