# The Windows packages: the portable zelvanetool-<version>-windows-x64.zip and the installer
# zelvanetool-<version>-windows-x64-setup.exe (NSIS, Debian's nsis package), both holding
# zelvanetool-run.exe, the README, the example script and the licence texts of what is linked into the
# program (GCC's runtime libraries, the MinGW-w64 runtime with winpthreads, nlohmann/json). Made by
#   cpack --config build-windows/CPackConfig.cmake -B build-windows/package
# (scripts/windows makes both and checks the installer under Wine).
# The ChromeDriver files are not part of it: they go beside the program as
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

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME zelvanetool)
set(CPACK_PACKAGE_VENDOR ZelvaneTool)
set(CPACK_PACKAGE_FILE_NAME zelvanetool-${PROJECT_VERSION}-windows-x64)
# The installer: into Program Files\ZelvaneTool (64-bit), an uninstaller and its entry in the system's
# list of programs; no change to PATH. /S installs silently, /D=<folder> chooses the folder.
set(CPACK_PACKAGE_INSTALL_DIRECTORY ZelvaneTool)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "ZelvaneTool ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "ZelvaneTool ${PROJECT_VERSION}")
set(CPACK_NSIS_MODIFY_PATH OFF)
# A 64-bit installer (NSIS's amd64-unicode stub): the program is 64-bit only, and so runs under wine64.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# The same base name for both packages, with -setup for the installer (set per generator at cpack time).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/ZelvaneWindowsPackageNames.cmake)
include(CPack)
