# The portable Windows package: zelvanetool-<version>-windows-x64.zip holding zelvanetool-run.exe, the
# README, the example script and the licence texts of what is linked into the program (GCC's runtime
# libraries, the MinGW-w64 runtime with winpthreads, nlohmann/json). Made by
#   cpack --config build-windows/CPackConfig.cmake -B build-windows/package
# (scripts/windows --package). The ChromeDriver files are not part of it: they go beside the program as
# chromedriver79.exe ... chromedriver107.exe.
if(NOT TARGET zelvanetool-run)
  return()
endif()

install(TARGETS zelvanetool-run RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/resources/examples/local-demo.json DESTINATION examples)
foreach(licence
    "gcc-mingw-w64-base;GCC runtime libraries (libstdc++, libgcc).txt"
    "mingw-w64-common;MinGW-w64 runtime and winpthreads.txt"
    "nlohmann-json3-dev;nlohmann json.txt")
  list(GET licence 0 package)
  list(GET licence 1 name)
  set(file /usr/share/doc/${package}/copyright)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} not found: the package's licence text goes into the zip")
  endif()
  install(FILES ${file} DESTINATION licences RENAME "${name}")
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zelvanetool)
set(CPACK_PACKAGE_FILE_NAME zelvanetool-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
