# Mozilla's own files, not the system's bundle, which also holds what an administrator has added.
set(TINDRELL_ROOTS_DIR /usr/share/ca-certificates/mozilla CACHE PATH
  "A folder with Mozilla's root certificates as PEM files")

# Builds the root certificates that the sync client trusts into a target.
function(tindrell_embed_roots target)
  file(GLOB roots CONFIGURE_DEPENDS ${TINDRELL_ROOTS_DIR}/*.crt)
  if(NOT roots)
    message(FATAL_ERROR "No root certificates in ${TINDRELL_ROOTS_DIR}: run scripts/setup")
  endif()
  foreach(root IN LISTS roots)
    file(READ ${root} pem)
    string(APPEND roots_pem "${pem}\n")
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/core/qx-sync/client/roots.cpp.in roots.cpp @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/roots.cpp)
endfunction()
