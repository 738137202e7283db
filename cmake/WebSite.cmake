# The browser build's site, ${CMAKE_BINARY_DIR}/dist: the page (index.html,
# page.js, sound.js, keys.json), the program (intro.js, intro.wasm) and the assets that
# the native build packed (assets.pack). Nothing outside that folder is loaded.
set(FARHAVEN_SITE ${CMAKE_BINARY_DIR}/dist)
set(FARHAVEN_PAGE_DIR ${CMAKE_SOURCE_DIR}/src/platform/web/site)

add_executable(farhaven-web ${CMAKE_SOURCE_DIR}/src/programs/farhaven_web.cpp)
target_link_libraries(farhaven-web PRIVATE farhaven_intro farhaven_web)
set_target_properties(farhaven-web PROPERTIES OUTPUT_NAME intro SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${FARHAVEN_SITE})
# The intro's loop blocks; asyncify lets it give the browser its thread back at
# each frame boundary. No indirect call leads to a boundary, so the mixer's
# virtual calls stay as they are.
target_link_options(farhaven-web PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createIntro -sENVIRONMENT=web
  -sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
  "-sEXPORTED_RUNTIME_METHODS=['FS']")

set(site_files)
foreach(name index.html page.js sound.js keys.json)
  add_custom_command(OUTPUT ${FARHAVEN_SITE}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${FARHAVEN_PAGE_DIR}/${name} ${FARHAVEN_SITE}/${name}
    DEPENDS ${FARHAVEN_PAGE_DIR}/${name}
    VERBATIM)
  list(APPEND site_files ${FARHAVEN_SITE}/${name})
endforeach()
add_custom_command(OUTPUT ${FARHAVEN_SITE}/assets.pack
  COMMAND ${CMAKE_COMMAND} -E copy ${FARHAVEN_NATIVE_BUILD}/assets.pack ${FARHAVEN_SITE}/assets.pack
  DEPENDS ${FARHAVEN_NATIVE_BUILD}/assets.pack
  COMMENT "Taking the assets of the native build"
  VERBATIM)
list(APPEND site_files ${FARHAVEN_SITE}/assets.pack)
add_custom_target(farhaven-site ALL DEPENDS ${site_files})
