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

# A native build also writes prebuilt/: the generated assets (assets/, with
# assets.txt naming them in link order) and the generated sources
# (generated/). Builds that cannot run the content generators (a cross-build,
# or a system without the console font) take them from there through
# FARHAVEN_PREBUILT_ASSETS.
function(farhaven_export_prebuilt)
  get_property(files GLOBAL PROPERTY FARHAVEN_ASSET_FILES)
  get_property(deps GLOBAL PROPERTY FARHAVEN_ASSET_TARGETS)
  set(dir ${CMAKE_BINARY_DIR}/prebuilt)
  set(names "")
  foreach(file ${files})
    get_filename_component(name ${file} NAME)
    string(APPEND names "${name}\n")
  endforeach()
  file(WRITE ${dir}/assets.txt "${names}")
  set(generated ${CMAKE_BINARY_DIR}/generated)
  add_custom_command(OUTPUT ${dir}/copied
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/assets
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${files} ${dir}/assets
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${generated} ${dir}/generated
    COMMAND ${CMAKE_COMMAND} -E touch ${dir}/copied
    DEPENDS ${files} ${deps} ${FARHAVEN_FONT_SOURCE} farhaven_generated
    COMMENT "Copying the generated assets and sources into prebuilt/"
    VERBATIM)
  add_custom_target(farhaven_prebuilt ALL DEPENDS ${dir}/copied)
endfunction()

# Registers the assets of a prebuilt/ folder and points the build at its
# generated sources (FARHAVEN_GENERATED_DIR).
macro(farhaven_use_prebuilt dir)
  get_filename_component(farhaven_prebuilt_dir ${dir} ABSOLUTE)
  if(NOT EXISTS ${farhaven_prebuilt_dir}/assets.txt)
    message(FATAL_ERROR "${farhaven_prebuilt_dir} holds no assets.txt: build natively first "
      "(scripts/build.sh build) and point FARHAVEN_PREBUILT_ASSETS at build/prebuilt")
  endif()
  file(STRINGS ${farhaven_prebuilt_dir}/assets.txt farhaven_prebuilt_names)
  foreach(name ${farhaven_prebuilt_names})
    farhaven_add_asset(FILE ${farhaven_prebuilt_dir}/assets/${name})
  endforeach()
  set(FARHAVEN_GENERATED_DIR ${farhaven_prebuilt_dir}/generated)
  add_custom_target(farhaven_generated)  # nothing to generate: the sources are there
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${farhaven_prebuilt_dir}/assets.txt)
endmacro()
