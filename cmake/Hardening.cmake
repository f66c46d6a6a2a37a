# Debian's hardening, as dpkg-buildflags gives it, for every target of the
# project: fortified C library calls (optimised builds only: they need the
# optimiser), stack protection, position-independent executables and full
# RELRO with immediate binding. The sanitizers check memory better than the
# fortified calls do, and replace them: those builds go without.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
if(NOT LANTREVO_SANITIZE AND NOT LANTREVO_FUZZ)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
add_link_options(-Wl,-z,relro -Wl,-z,now)
