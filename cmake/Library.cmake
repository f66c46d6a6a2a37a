# lantrevo_library(name SOURCES file... [PUBLIC target...] [PRIVATE target...])
# One of the project's static libraries, from an explicit list of sources,
# with the project's warnings. Every target includes from the source root
# (include_directories in the top CMakeLists.txt), so includes name their
# layer: "exchange/Table.h".
function(lantrevo_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
  add_library(${name} STATIC ${arg_SOURCES})
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  lantrevo_warnings(${name})
endfunction()
