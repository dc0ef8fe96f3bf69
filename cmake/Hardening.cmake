# Debian's hardening (what `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives) and
# control-flow protection, for every target of a Linux build with GCC or Clang: the program and the
# simulated libkorvex.so are installed and packaged from such builds. Left out of:
# - the sanitizer build, which brings its own instrumentation and runtime;
# - other systems (the MinGW cross-build for Windows), where these flags do not apply.
include_guard(GLOBAL)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   OR ADCVIEW_SANITIZE)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

# Stack protector and format-string checks (compile), RELRO and immediate binding (link).
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_link_options(LINKER:-z,relro LINKER:-z,now)

# Fortified libc calls need optimisation (glibc warns without it, and -Werror makes that an error),
# so only the optimising configurations get it. -U first: some compilers predefine another level.
set(optimising "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options("$<${optimising}:-U_FORTIFY_SOURCE>" "$<${optimising}:-D_FORTIFY_SOURCE=2>")

# Position-independent executables (Debian's compilers default to it; this says so everywhere).
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Control-flow protection (CET) and stack-clash probes, where the target has them.
foreach(flag -fcf-protection -fstack-clash-protection)
  string(MAKE_C_IDENTIFIER "ADCVIEW_HAS${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported})
    add_compile_options(${flag})
  endif()
endforeach()
unset(optimising)
unset(supported)
