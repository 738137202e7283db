# The browser build's site, ${CMAKE_BINARY_DIR}/dist: the page (index.html,
# its modules, the sound worklet sound.js, keys.json), the program (intro.js, intro.wasm) and
# the assets that the native build packed (assets.pack). Nothing outside that folder is loaded.
set(FARHAVEN_SITE ${CMAKE_BINARY_DIR}/dist)
set(FARHAVEN_PAGE_DIR ${CMAKE_SOURCE_DIR}/src/backends/web/site)

add_executable(farhaven-web ${CMAKE_SOURCE_DIR}/src/programs/farhaven_web.cpp)
target_link_libraries(farhaven-web PRIVATE farhaven_intro farhaven_web)
set_target_properties(farhaven-web PROPERTIES OUTPUT_NAME intro SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${FARHAVEN_SITE})
# The intro's loop blocks; asyncify lets it give the browser its thread back at
# each frame boundary. No indirect call leads to a boundary, so the mixer's
# virtual calls stay as they are. A run is left by an exception caught around
# RunIntro (the viewer's moves): catching is on, and the calls made through
# the exception wrappers (invoke_*) may suspend like any import.
target_link_options(farhaven-web PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createIntro -sENVIRONMENT=web
  -sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1 -fexceptions
  "-sASYNCIFY_IMPORTS=['emscripten_sleep','invoke_*']"
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
  "-sEXPORTED_RUNTIME_METHODS=['FS']")

set(site_files)
set(page_modules page.js state.js notice.js loader.js audio.js bridge.js controls.js files.js keys.js
                 look.js)
foreach(name index.html ${page_modules} sound.js keys.json)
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
# The default run's chapters and length (timeline.json), from the native
# renderer's run of those assets: the page opens with them, without a survey.
find_program(FARHAVEN_NODE node REQUIRED)
add_custom_command(OUTPUT ${FARHAVEN_SITE}/timeline.json
  COMMAND ${FARHAVEN_NODE} ${CMAKE_SOURCE_DIR}/scripts/lib/site-timeline.mjs
          ${FARHAVEN_NATIVE_BUILD}/farhaven-render ${FARHAVEN_NATIVE_BUILD}/assets.pack
          ${FARHAVEN_SITE}/timeline.json
  DEPENDS ${FARHAVEN_NATIVE_BUILD}/farhaven-render ${FARHAVEN_NATIVE_BUILD}/assets.pack
          ${CMAKE_SOURCE_DIR}/scripts/lib/site-timeline.mjs
  COMMENT "The default run's chapters, from farhaven-render --timeline"
  VERBATIM)
list(APPEND site_files ${FARHAVEN_SITE}/timeline.json)

# Then what is made of all of them (scripts/lib/finish-site.mjs): the icons
# and the manifest, the service worker, the page in one file (farhaven.html)
# and the compressed copies of the larger files.
set(icon_dir ${FARHAVEN_NATIVE_BUILD}/generated/icons)
file(GLOB site_icons ${icon_dir}/farhaven-*.png)
add_custom_command(OUTPUT ${FARHAVEN_SITE}/farhaven.html ${FARHAVEN_SITE}/sw.js
                          ${FARHAVEN_SITE}/manifest.webmanifest
  COMMAND ${FARHAVEN_NODE} ${CMAKE_SOURCE_DIR}/scripts/lib/finish-site.mjs ${FARHAVEN_SITE}
          ${FARHAVEN_PAGE_DIR}/sw.js ${icon_dir}
  DEPENDS ${site_files} farhaven-web ${CMAKE_SOURCE_DIR}/scripts/lib/finish-site.mjs
          ${CMAKE_SOURCE_DIR}/scripts/lib/bundle-modules.mjs
          ${FARHAVEN_PAGE_DIR}/sw.js ${site_icons}
  COMMENT "Finishing the site: manifest, service worker, farhaven.html, compressed copies"
  VERBATIM)
list(APPEND site_files ${FARHAVEN_SITE}/farhaven.html)
add_custom_target(farhaven-site ALL DEPENDS ${site_files})
