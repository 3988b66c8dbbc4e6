# The Windows packages: the portable zelvanetool-<version>-windows-x64.zip and the installer
# zelvanetool-<version>-windows-x64-setup.exe (NSIS, Debian's nsis package, from our own template in
# cmake/windows-installer/: per user, no administrator prompt, Start-menu and desktop shortcuts). Both hold
# the window zelvanetool.exe as build-windows/bin lays it out (its Qt DLLs and the MinGW runtime they need,
# platforms/, styles/, translations/), zelvanetool-run.exe, the guide for Windows users, the README, the
# examples and the licence texts of what is linked into the programs or shipped beside them (GCC's runtime
# libraries, the MinGW-w64 runtime with winpthreads, nlohmann/json, Qt with where its source comes from).
# Made by
#   cpack --config build-windows/CPackConfig.cmake -B build-windows/package
# (scripts/windows makes both and checks the installer under Wine).
# The ChromeDriver files are not part of it: they go beside the program as
# chromedriver79.exe ... chromedriver107.exe.
if(NOT TARGET zelvanetool-run OR NOT TARGET zelvanetool)
  # A package without the window is not one a Windows user can use: without Qt for Windows
  # (ZELVANE_QT_WINDOWS) no package is made, and cpack finds no configuration.
  message(STATUS "No window in this build: no Windows packages")
  return()
endif()

install(TARGETS zelvanetool-run RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/resources/windows/README-Windows.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/resources/examples/local-demo.json
              ${PROJECT_SOURCE_DIR}/resources/examples/profile-data-search.json
              ${PROJECT_SOURCE_DIR}/resources/examples/profile-data.csv
        DESTINATION examples)
include(ZelvaneWindowsPackageQt)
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

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME zelvanetool)
set(CPACK_PACKAGE_VENDOR ZelvaneTool)
set(CPACK_PACKAGE_FILE_NAME zelvanetool-${PROJECT_VERSION}-windows-x64)
# The installer: our template (windows-installer/NSIS.template.in, found through CPack's module path)
# installs per user into %LOCALAPPDATA%\Programs\ZelvaneTool (the template names the folder itself); no
# change to PATH.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows-installer)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ZelvaneTool)
set(CPACK_NSIS_PACKAGE_NAME "ZelvaneTool ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "ZelvaneTool ${PROJECT_VERSION}")
set(CPACK_NSIS_MODIFY_PATH OFF)
# A 64-bit installer (NSIS's amd64-unicode stub): the program is 64-bit only, and so runs under wine64.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# The same base name for both packages, with -setup for the installer (set per generator at cpack time).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/ZelvaneWindowsPackageNames.cmake)
include(CPack)
