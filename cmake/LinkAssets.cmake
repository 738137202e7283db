# farhaven_link_assets(target bare): ${CMAKE_BINARY_DIR}/<target> is the bare
# executable with every registered asset packed and linked onto its end.
# (Until the packer exists this is a plain copy.)
function(farhaven_link_assets target bare)
  get_property(files GLOBAL PROPERTY FARHAVEN_ASSET_FILES)
  get_property(deps GLOBAL PROPERTY FARHAVEN_ASSET_TARGETS)
  set(out ${CMAKE_BINARY_DIR}/${target})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${bare}> ${out}
    DEPENDS ${bare} ${files} ${deps}
    COMMENT "Linking assets into ${target}")
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()
