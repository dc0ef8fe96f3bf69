# `cpack -G DEB` in the build tree: a .deb of what Install.cmake installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME adcview)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Watch two analogue inputs of a USB data-acquisition device")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION "\
adcview finds a USB data-acquisition device and, between Go and Stop, shows
two of its analogue channels as counts, volts and bars. It ships a simulated
libkorvex.so in ${CPACK_PACKAGING_INSTALL_PREFIX}/${ADCVIEW_PRIVATE_LIBDIR}; the maker's library takes its place
through LD_LIBRARY_PATH. adcview-log logs the same readings to CSV files
unattended, from a terminal, a script or a service, with no display.
adcview-view shows those recordings, days of them at once, zoomed at will.")
set(CPACK_PACKAGE_CONTACT "${ADCVIEW_MAINTAINER}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The font is what the designed look is measured against; DebPreBuild.cmake adds the libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Qt's X11 plugin opens libXcursor for themed cursors when it is there and does without it; with
# Qt's Wayland plugin, a Wayland session gets a native window instead of one through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, qt6-wayland")

# CPack's own dpkg-shlibdeps run (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) also adds maintainer scripts
# that call ldconfig for any library below /usr/lib, a private folder such as lib/adcview too,
# where ldconfig has nothing to do. So that step is ours (DebPreBuild.cmake), as are the rest of
# what Debian asks of a package's files: compressed manual page and changelog, no .comment.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebPreBuild.cmake)
set(CPACK_ADCVIEW_ELF_FILES ${CMAKE_INSTALL_BINDIR}/adcview ${CMAKE_INSTALL_BINDIR}/adcview-log
                            ${CMAKE_INSTALL_BINDIR}/adcview-view
                            ${ADCVIEW_PRIVATE_LIBDIR}/libkorvex.so
                            ${ADCVIEW_PRIVATE_LIBDIR}/adcview-log-metrics.so)
set(CPACK_ADCVIEW_GZIP_FILES ${CMAKE_INSTALL_MANDIR}/man1/adcview.1
                             ${CMAKE_INSTALL_MANDIR}/man1/adcview-log.1
                             ${CMAKE_INSTALL_MANDIR}/man1/adcview-view.1
                             ${CMAKE_INSTALL_DOCDIR}/changelog)

include(CPack)
