# farhaven_link_assets(target bare): ${CMAKE_BINARY_DIR}/<target> is the bare
# executable with every registered asset packed and linked onto its end by
# farhaven-pack. The asset list is read when this is called, so call it after
# content/ has registered everything. Nothing may strip the result: the
# directory lives past the end of the program image, and strip would drop it.
# Any strip belongs to the bare target, which is built first.
function(farhaven_link_assets target bare)
  get_property(files GLOBAL PROPERTY FARHAVEN_ASSET_FILES)
  get_property(deps GLOBAL PROPERTY FARHAVEN_ASSET_TARGETS)
  set(out ${CMAKE_BINARY_DIR}/${target})
  add_custom_command(OUTPUT ${out}
    COMMAND $<TARGET_FILE:farhaven-pack> link $<TARGET_FILE:${bare}> -o ${out} ${files}
    DEPENDS ${bare} farhaven-pack ${files} ${deps}
    COMMENT "Linking assets into ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()

# farhaven_pack_assets(name): ${CMAKE_BINARY_DIR}/<name> holds every registered
# asset packed and linked with its directory, and nothing else: the assets of
# the browser build, or `farhaven-render --assets`.
function(farhaven_pack_assets name)
  get_property(files GLOBAL PROPERTY FARHAVEN_ASSET_FILES)
  get_property(deps GLOBAL PROPERTY FARHAVEN_ASSET_TARGETS)
  set(out ${CMAKE_BINARY_DIR}/${name})
  set(empty ${CMAKE_CURRENT_BINARY_DIR}/empty-program)
  file(WRITE ${empty} "")
  add_custom_command(OUTPUT ${out}
    COMMAND $<TARGET_FILE:farhaven-pack> link ${empty} -o ${out} ${files}
    DEPENDS farhaven-pack ${files} ${deps}
    COMMENT "Packing the assets into ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${out})
endfunction()
