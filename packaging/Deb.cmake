# `cpack -G DEB` in the build tree: a .deb of what Install.cmake installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME adcview)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Watch two analogue inputs of a USB data-acquisition device")
set(CPACK_PACKAGE_DESCRIPTION
    "adcview finds a USB data-acquisition device and, between Go and Stop, shows two of its\n\
analogue channels as counts, volts and bars. It ships a simulated libkorvex.so in\n\
${CPACK_PACKAGING_INSTALL_PREFIX}/${ADCVIEW_PRIVATE_LIBDIR}; the maker's library takes its place through LD_LIBRARY_PATH.")
set(CPACK_PACKAGE_CONTACT "adcview developers <adcview@localhost>")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries come from dpkg-shlibdeps; the font is what the designed look is measured against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Qt's X11 plugin opens libXcursor for themed cursors when it is there and does without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1")

include(CPack)
