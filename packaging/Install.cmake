# What `cmake --install` puts where (GNUInstallDirs), and the .deb made from it (Deb.cmake).
include(GNUInstallDirs)

# Who publishes the build: the .deb's Maintainer field. The default is a placeholder, which
# lintian reports as bogus-mail-host; set your own with -DADCVIEW_MAINTAINER="Name <address>".
set(ADCVIEW_MAINTAINER "adcview developers <adcview@localhost>" CACHE STRING
    "Name and mail address of whoever publishes the package")

# libkorvex.so goes to a directory of its own, found through the program's RUNPATH: the stand-in
# must not shadow the maker's library for other programs, and a RUNPATH (unlike an RPATH) still
# yields to LD_LIBRARY_PATH, which is how the maker's build takes its place.
set(ADCVIEW_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/adcview)
file(RELATIVE_PATH privateLibFromBin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/adcview)
# Where adcview-log looks for its metrics module when installed.
target_compile_definitions(adcview-log PRIVATE ADCVIEW_PRIVATE_LIBDIR_FROM_BIN="${privateLibFromBin}")
foreach(program adcview adcview-log)
  set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${privateLibFromBin}")
  target_link_options(${program} PRIVATE "LINKER:--enable-new-dtags")
endforeach()

install(TARGETS adcview adcview-log RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The recording viewer loads nothing of the private folder: no RUNPATH of its own.
install(TARGETS adcview-view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS korvex LIBRARY DESTINATION ${ADCVIEW_PRIVATE_LIBDIR})
# adcview-log's server for --metrics, loaded only then.
install(TARGETS adcview_metrics LIBRARY DESTINATION ${ADCVIEW_PRIVATE_LIBDIR})

# The icon theme gets the program's own 32 x 32 picture, crisp enlargements and an SVG of it.
add_executable(adcview_icon_render ${CMAKE_CURRENT_LIST_DIR}/icon/RenderIcon.cpp)
target_include_directories(adcview_icon_render PRIVATE ${PROJECT_SOURCE_DIR}/src/MainUnit)
target_link_libraries(adcview_icon_render PRIVATE Qt6::Gui)
target_compile_definitions(adcview_icon_render PRIVATE QT_NO_CAST_FROM_ASCII)

set(ADCVIEW_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(ADCVIEW_ICON_SIZES 32 64 128 256)
set(iconFiles ${ADCVIEW_ICON_DIR}/adcview.svg)
foreach(size IN LISTS ADCVIEW_ICON_SIZES)
  list(APPEND iconFiles ${ADCVIEW_ICON_DIR}/adcview-${size}.png)
  install(FILES ${ADCVIEW_ICON_DIR}/adcview-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME adcview.png)
endforeach()
add_custom_command(OUTPUT ${iconFiles}
                   COMMAND adcview_icon_render ${ADCVIEW_ICON_DIR}
                   DEPENDS adcview_icon_render
                   COMMENT "Rendering the icon for the icon theme")
add_custom_target(adcview_icons ALL DEPENDS ${iconFiles})
install(FILES ${ADCVIEW_ICON_DIR}/adcview.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The viewer's entry offers it for CSV files (MimeType) and sets no default: the desktop's own
# choice for CSV stays.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/adcview.desktop ${CMAKE_CURRENT_LIST_DIR}/adcview-view.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/org.adcview.adcview.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The console logger's example services (one device; one per slot): documentation to copy, never enabled by the package.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/systemd/adcview-log.service
              ${CMAKE_CURRENT_LIST_DIR}/systemd/adcview-log@.service
              ${CMAKE_CURRENT_LIST_DIR}/systemd/adcview-log.env
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# Its metrics for a Prometheus server: a scrape configuration and alert rules.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/prometheus/adcview-scrape.yml
              ${CMAKE_CURRENT_LIST_DIR}/prometheus/adcview-rules.yml
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# glibc checks a read or poll whose buffer size the compiler sees when compiling it, and leaves
# a plain call: adcview-log's only such calls are of that kind (see tests/desktop/test_deb_lint.py).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME adcview)

include(${CMAKE_CURRENT_LIST_DIR}/Docs.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Deb.cmake)
