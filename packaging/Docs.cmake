# The licence, the changelog and the manual page, as installed with the program.

# The copyright file in Debian's machine-readable format, made from LICENSE so the two cannot drift.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licenseText)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${licenseText}")
set(ADCVIEW_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${licenseText}" "Permission is hereby granted" permissionStart)
string(SUBSTRING "${licenseText}" ${permissionStart} -1 permission)
string(STRIP "${permission}" permission)
# Continuation lines start with a space; an empty line is a lone ".".
string(REPLACE "\n\n" "\n.\n" permission "${permission}")
string(REPLACE "\n" "\n " ADCVIEW_LICENSE_TEXT " ${permission}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# The changelog is the project's own, signed by the project (the reserved .invalid domain: it has
# no public address), whoever publishes the package.
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_CURRENT_LIST_DIR}/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/adcview.1 ${PROJECT_SOURCE_DIR}/docs/adcview-log.1
              ${PROJECT_SOURCE_DIR}/docs/adcview-view.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
