# The asset registry. Content generators register every file that is to be
# linked into the programs; the programs link them after the build.
#
#   farhaven_add_asset(FILE path DEPENDS target)   register one generated file
#   farhaven_link_assets(target bare_target)       make `target` = bare + assets
#
# Assets are built into ${FARHAVEN_ASSET_DIR}.
set(FARHAVEN_ASSET_DIR ${CMAKE_BINARY_DIR}/assets CACHE INTERNAL "")

function(farhaven_add_asset)
  cmake_parse_arguments(A "" "FILE" "DEPENDS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY FARHAVEN_ASSET_FILES ${A_FILE})
  if(A_DEPENDS)
    set_property(GLOBAL APPEND PROPERTY FARHAVEN_ASSET_TARGETS ${A_DEPENDS})
  endif()
endfunction()
