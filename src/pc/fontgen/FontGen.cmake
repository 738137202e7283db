# The emulated VGA's 8 x 16 text font, generated at build time from Debian's
# console-data font through its Unicode table (see fontgen.cpp).
find_package(ZLIB REQUIRED)
set(FARHAVEN_CONSOLE_FONT /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH
  "PSF console font (8 x 16, with a Unicode table) for the emulated text mode")
if(NOT EXISTS ${FARHAVEN_CONSOLE_FONT})
  message(FATAL_ERROR "${FARHAVEN_CONSOLE_FONT} is missing: install the console-data package")
endif()

add_executable(farhaven-fontgen ${CMAKE_CURRENT_LIST_DIR}/fontgen.cpp)
target_include_directories(farhaven-fontgen PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(farhaven-fontgen PRIVATE ZLIB::ZLIB)

set(FARHAVEN_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/pc/console_font.cpp)
add_custom_command(OUTPUT ${FARHAVEN_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/pc
  COMMAND farhaven-fontgen ${FARHAVEN_CONSOLE_FONT} ${FARHAVEN_FONT_SOURCE}
  DEPENDS farhaven-fontgen ${FARHAVEN_CONSOLE_FONT}
  COMMENT "Generating the text-mode font from ${FARHAVEN_CONSOLE_FONT}")
target_sources(farhaven_pc PRIVATE ${FARHAVEN_FONT_SOURCE})
