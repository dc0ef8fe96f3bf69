# adcview.exe's and adcview-view.exe's resources (icon, version information), made from the same
# sources as on Linux.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ADCVIEW_ICO ${CMAKE_BINARY_DIR}/adcview.ico)
add_custom_command(OUTPUT ${ADCVIEW_ICO}
                   COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/xpm_to_ico.py
                           ${PROJECT_SOURCE_DIR}/src/MainUnit/AppIcon.xpm.h ${ADCVIEW_ICO}
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/xpm_to_ico.py
                           ${PROJECT_SOURCE_DIR}/src/MainUnit/AppIcon.xpm.h
                   COMMENT "Writing the program's icon as adcview.ico")
add_custom_target(adcview_ico DEPENDS ${ADCVIEW_ICO})
foreach(program adcview adcview-view)
  set(RC_PROGRAM ${program})
  if(program STREQUAL "adcview")
    set(RC_DESCRIPTION "adcview: two analogue channels of a USB data-acquisition device")
  else()
    set(RC_DESCRIPTION "adcview Recording Viewer")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/adcview.rc.in ${CMAKE_BINARY_DIR}/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${CMAKE_BINARY_DIR}/${program}.rc)
  add_dependencies(${program} adcview_ico)
endforeach()

# The program's folder: adcview.exe, korvex.dll and what adcview.exe loads at run time, stripped
# of their debugging sections. The build tree gets it beside adcview.exe, so the program runs
# from there; `cmake --install` puts the same files, and only them, into the install prefix.
find_program(ADCVIEW_MINGW_STRIP NAMES x86_64-w64-mingw32-strip REQUIRED)
set(qtBins ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
set(qtPlugins ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
set(runtimeFiles
    Qt6Core.dll ${qtBins}/Qt6Core.dll
    Qt6Gui.dll ${qtBins}/Qt6Gui.dll
    Qt6Widgets.dll ${qtBins}/Qt6Widgets.dll
    platforms/qwindows.dll ${qtPlugins}/platforms/qwindows.dll
    styles/qwindowsvistastyle.dll ${qtPlugins}/styles/qwindowsvistastyle.dll)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "The MinGW runtime's ${dll} was not found (${CMAKE_CXX_COMPILER})")
  endif()
  list(APPEND runtimeFiles ${dll} ${found})
endforeach()

set(deployed)
while(runtimeFiles)
  list(POP_FRONT runtimeFiles name source)
  get_filename_component(folder ${name} DIRECTORY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${folder}
                     COMMAND ${ADCVIEW_MINGW_STRIP} --strip-unneeded -o ${CMAKE_BINARY_DIR}/${name}
                             ${source}
                     DEPENDS ${source}
                     COMMENT "Putting ${name} beside adcview.exe")
  list(APPEND deployed ${CMAKE_BINARY_DIR}/${name})
  install(FILES ${CMAKE_BINARY_DIR}/${name} DESTINATION ./${folder})
endwhile()
add_custom_target(adcview_runtime ALL DEPENDS ${deployed})

install(TARGETS adcview adcview-log adcview-view korvex RUNTIME DESTINATION .)
# The readme and licence, with Windows line ends.
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt ${CMAKE_BINARY_DIR}/README.txt
               @ONLY NEWLINE_STYLE WIN32)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE WIN32)
install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
