set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -fno-semantic-interposition")

set(TINDRELL_SANITIZERS "" CACHE STRING "The sanitizers to build with, as -fsanitize takes them")

find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

add_compile_options(
  -Wall -Wextra -Werror -Wconversion -Wformat=2 -Wimplicit-fallthrough -Wnon-virtual-dtor
  -Wno-sign-conversion -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  # g++ 12 raises these inside the standard library's strings, vectors and optionals.
  add_compile_options(
    -Wshadow=local -Wno-restrict -Wno-maybe-uninitialized -Wno-stringop-overflow
    -Wno-stringop-overread -Wno-array-bounds)
else()
  # Clang raises this inside that library's stable sort.
  add_compile_options(-Wno-deprecated-declarations)
endif()

add_compile_options(-fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL x86_64)
  add_compile_options(-fcf-protection)
endif()
add_compile_definitions(_GLIBCXX_ASSERTIONS)
add_link_options(-pie LINKER:--as-needed,-z,relro,-z,now,-z,noexecstack)

if(TINDRELL_SANITIZERS)
  add_compile_options(
    -O1 -g1 -fno-omit-frame-pointer -fsanitize=${TINDRELL_SANITIZERS} -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TINDRELL_SANITIZERS})
else()
  add_compile_definitions($<$<CONFIG:Release>:_FORTIFY_SOURCE=3>)
endif()

include_directories(${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/core)
