# zelvane_add_module(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
#
# Builds src/<name> into the static library zelvane_<name> with the alias zelvane::<name>. Headers are
# included as "<name>/x.h"; the include root handed to users is a folder of its own holding only a link
# <name> -> src/<name>, so a target sees a module's headers only when it links that module.
function(zelvane_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zelvane_add_module(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "zelvane_add_module(${name}): no SOURCES")
  endif()

  set(target zelvane_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  add_library(zelvane::${name} ALIAS ${target})

  zelvane_module_include_root(${name} root)
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# zelvane_module_include_root(<name> <out-var>): makes ${CMAKE_BINARY_DIR}/include/<name>/<name> a link
# to the module's source folder and returns the folder above the link.
function(zelvane_module_include_root name out)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  set(${out} ${root} PARENT_SCOPE)
endfunction()
