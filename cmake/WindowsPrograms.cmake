# Small Windows programs cross-built with Debian's mingw-w64 C compilers:
# the launcher a host under Wine starts, and the stand-in host of its tests.
# They are built by custom commands rather than as a second CMake project,
# as each is one compiler call and the sanitizer and warning settings of the
# Linux build must not reach them.

find_program(LANTREVO_MINGW_X86_64 x86_64-w64-mingw32-gcc)
find_program(LANTREVO_MINGW_I686 i686-w64-mingw32-gcc)

# lantrevo_windows_program(target OUTPUT file ARCH x86_64|i686 SOURCES ... [DEPENDS header...]
#                          [LIBS ...] [CONSOLE])
# Builds one executable, statically linked against the compiler's runtime so
# that it needs no DLL beyond Windows' own. GUI subsystem unless CONSOLE: a
# console program started by a GUI host makes Wine open a console window.
function(lantrevo_windows_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CONSOLE" "OUTPUT;ARCH" "SOURCES;DEPENDS;LIBS")
  if(arg_ARCH STREQUAL "x86_64")
    set(compiler ${LANTREVO_MINGW_X86_64})
  else()
    set(compiler ${LANTREVO_MINGW_I686})
  endif()
  if(arg_CONSOLE)
    set(subsystem -mconsole)
  else()
    set(subsystem -mwindows)
  endif()
  set(libs)
  foreach(lib IN LISTS arg_LIBS)
    list(APPEND libs -l${lib})
  endforeach()
  get_filename_component(dir ${arg_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${arg_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${compiler} -std=c11 -O2 -Wall -Wextra -Wpedantic -Werror -municode ${subsystem}
            -static -static-libgcc -s -I${PROJECT_SOURCE_DIR} -o ${arg_OUTPUT} ${arg_SOURCES} ${libs}
    DEPENDS ${arg_SOURCES} ${arg_DEPENDS}
    COMMENT "Cross-building ${arg_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${arg_OUTPUT})
endfunction()
