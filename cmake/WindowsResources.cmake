# farhaven_windows_resources(target name description): the program's version
# (the project's), its names and the intro's icon, compiled by windres into
# the Windows executable. The icon is made from the generated icon pictures.
set(FARHAVEN_ICON_SIZES 16 24 32 48 64 128 256)

function(farhaven_windows_resources target name description)
  set(FARHAVEN_RC_NAME ${name})
  set(FARHAVEN_RC_DESCRIPTION ${description})
  set(version ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  string(REPLACE "." "," FARHAVEN_RC_VERSION ${version})
  set(icon ${CMAKE_BINARY_DIR}/farhaven.ico)
  set(icons "")
  foreach(size ${FARHAVEN_ICON_SIZES})
    list(APPEND icons ${FARHAVEN_GENERATED_DIR}/icons/farhaven-${size}.png)
  endforeach()
  list(GET icons 0 first)
  if(EXISTS ${first})
    if(NOT TARGET farhaven_ico)
      find_program(FARHAVEN_ICOTOOL icotool REQUIRED)
      # 256 px stays PNG inside the icon, as Windows expects; the rest as bitmaps.
      list(POP_BACK icons largest)
      add_custom_command(OUTPUT ${icon}
        COMMAND ${FARHAVEN_ICOTOOL} -c -o ${icon} ${icons} -r ${largest}
        DEPENDS ${icons} ${largest}
        COMMENT "Making the Windows icon"
        VERBATIM)
      add_custom_target(farhaven_ico DEPENDS ${icon})
    endif()
    set(FARHAVEN_RC_ICON "1 ICON \"${icon}\"")
  else()
    set(FARHAVEN_RC_ICON "")
  endif()
  set(rc ${CMAKE_BINARY_DIR}/resources/${name}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/src/programs/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  if(TARGET farhaven_ico)
    add_dependencies(${target} farhaven_ico)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${icon})
  endif()
endfunction()
