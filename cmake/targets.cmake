# Links a target with Debian libraries, named as pkg-config knows them.
function(tindrell_link_packages target)
  foreach(package IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER ${package} name)
    pkg_check_modules(${name} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${package})
    target_link_libraries(${target} PRIVATE PkgConfig::${name})
  endforeach()
endfunction()

# One module: every source below the current folder, or only those that the SOURCES patterns match.
# PUBLIC names the modules that it builds on, PACKAGES the libraries that it keeps to itself.
function(tindrell_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PACKAGES")
  if(arg_SOURCES)
    file(GLOB sources CONFIGURE_DEPENDS ${arg_SOURCES})
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC})
  tindrell_link_packages(${name} ${arg_PACKAGES})
endfunction()
