# Run by cpack once the files are staged, before the .deb is made of them (see Deb.cmake): what
# Debian's packaging tools would do to the files, and the library dependencies.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(usr "${root}${CPACK_PACKAGING_INSTALL_PREFIX}")

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${root}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "adcview .deb: '${ARGN}' failed (${status}): ${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# The compiler's version notes are of no use in a stripped binary.
foreach(file IN LISTS CPACK_ADCVIEW_ELF_FILES)
  run(objcopy --remove-section=.comment "${usr}/${file}")
endforeach()

# Manual page and changelog compressed as Debian wants: best compression, no name or time stamp.
foreach(file IN LISTS CPACK_ADCVIEW_GZIP_FILES)
  run(gzip -9nf "${usr}/${file}")
endforeach()

# The packages the binaries need, by dpkg-shlibdeps as Debian's packaging tools ask it. Run in the
# staged tree (a DEBIAN folder marks its root, debian/control is asked for) so the program's
# RUNPATH leads to the library beside it, which needs no package.
file(MAKE_DIRECTORY "${root}/DEBIAN" "${root}/debian")
file(TOUCH "${root}/debian/control")
list(TRANSFORM CPACK_ADCVIEW_ELF_FILES PREPEND "${usr}/" OUTPUT_VARIABLE binaries)
run(dpkg-shlibdeps --ignore-missing-info -O ${binaries})
file(REMOVE_RECURSE "${root}/DEBIAN" "${root}/debian")
string(REGEX MATCH "shlibs:Depends=([^\n]+)" _ "${output}")
set(libraries "${CMAKE_MATCH_1}")
if(NOT libraries MATCHES "libc6")
  message(FATAL_ERROR "adcview .deb: no library dependencies from dpkg-shlibdeps: ${output}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${libraries}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
