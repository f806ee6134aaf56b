# Warning flags for the project's own code.
function(mirvex_warnings target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # In a unity build every source is an included file, where GCC takes a
  # class of the source that holds a type of its unnamed namespace for one
  # of a header.
  if(MIRVEX_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()

# One static library per source folder: every .cpp of the folder. DEPS are
# the libraries of lower folders it uses, linked publicly; headers of other
# folders are reached only by their folder-qualified path from the project
# root. A folder without sources yet is an interface library.
function(mirvex_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    mirvex_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Precompiled headers for a target: the heavy headers most of its sources
# include (the toolkit's, whose parsing is a large share of each source's
# compile). Left out under a compiler launcher such as ccache, which does
# not cache sources compiled against them.
function(mirvex_precompiled_headers target)
  if(MIRVEX_PRECOMPILED_HEADERS AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
