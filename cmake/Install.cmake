# What `cmake --install` puts in place, under GNUInstallDirs: the three
# programs; the desktop entry, the AppStream metadata and the icons under the
# project's id; the manual pages (section 6) and the bash completions, both
# written at build time from the programs' option tables.
include(GNUInstallDirs)

# The project's own reverse-DNS id: under .invalid, a top-level domain that
# is never delegated, so it names no one's domain.
set(FARHAVEN_APP_ID invalid.harvane.farhaven)

# A build with prebuilt assets (a cross-build) writes them with the native
# build's writer and installs the icons that build drew.
if(FARHAVEN_PREBUILT_ASSETS)
  set(make_manual ${FARHAVEN_HOST_MANUAL})
  set(FARHAVEN_ICON_DIR ${FARHAVEN_GENERATED_DIR}/icons)
  set(FARHAVEN_ICON_SIZES 16 24 32 48 64 128 192 256 512)
else()
  add_executable(farhaven-make-manual ${CMAKE_SOURCE_DIR}/tools/farhaven-manual/make_manual.cpp)
  target_include_directories(farhaven-make-manual PRIVATE ${CMAKE_SOURCE_DIR}/tools ${CMAKE_SOURCE_DIR}/src)
  set_target_properties(farhaven-make-manual PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/content_tools)
  set(make_manual farhaven-make-manual)
endif()

set(manual_dir ${CMAKE_BINARY_DIR}/manual)
set(completion_dir ${CMAKE_BINARY_DIR}/completions)
set(manual_files "")
set(completion_files "")
foreach(program farhaven farhaven-render farhaven-pack)
  list(APPEND manual_files ${manual_dir}/${program}.6)
  list(APPEND completion_files ${completion_dir}/${program})
endforeach()
add_custom_command(
  OUTPUT ${manual_files} ${completion_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${manual_dir} ${completion_dir}
  COMMAND ${make_manual} ${manual_dir} ${completion_dir} ${PROJECT_VERSION} ${FARHAVEN_RELEASE_DATE}
  DEPENDS ${make_manual}
  COMMENT "Writing the manual pages and the bash completions"
  VERBATIM)
add_custom_target(farhaven_manual ALL DEPENDS ${manual_files} ${completion_files})

set(data_dir ${CMAKE_BINARY_DIR}/data)
configure_file(${CMAKE_SOURCE_DIR}/data/farhaven.desktop.in ${data_dir}/${FARHAVEN_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/farhaven.metainfo.xml.in
  ${data_dir}/${FARHAVEN_APP_ID}.metainfo.xml @ONLY)

set(programs ${CMAKE_BINARY_DIR}/farhaven-render ${CMAKE_BINARY_DIR}/farhaven-pack)
if(FARHAVEN_SDL)
  list(PREPEND programs ${CMAKE_BINARY_DIR}/farhaven)
endif()
# As files, not targets: nothing may strip them once their assets are linked on.
install(PROGRAMS ${programs} DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${manual_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${completion_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
if(FARHAVEN_SDL)
  install(FILES ${data_dir}/${FARHAVEN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${data_dir}/${FARHAVEN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size ${FARHAVEN_ICON_SIZES})
    install(FILES ${FARHAVEN_ICON_DIR}/farhaven-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME ${FARHAVEN_APP_ID}.png)
  endforeach()
  install(FILES ${FARHAVEN_ICON_DIR}/farhaven.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${FARHAVEN_APP_ID}.svg)
endif()
