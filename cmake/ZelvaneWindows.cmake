# What the Windows build takes from outside the MinGW tree. Included by the top-level CMakeLists.txt
# before the compiler warnings are set, so GoogleTest builds with its own flags.

# Header-only libraries of the host, each through a folder of its own holding a link to it: the host's
# /usr/include as a whole must never reach the cross compiler.
set(ZELVANE_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${ZELVANE_HOST_HEADERS})
file(CREATE_LINK /usr/include/nlohmann ${ZELVANE_HOST_HEADERS}/nlohmann SYMBOLIC)
if(NOT EXISTS ${ZELVANE_HOST_HEADERS}/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp not found under /usr/include (Debian package nlohmann-json3-dev)")
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ZELVANE_HOST_HEADERS})

# GoogleTest from Debian's sources, built here for Windows.
if(ZELVANE_BUILD_TESTS)
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    message(FATAL_ERROR "/usr/src/googletest not found (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(library gtest gtest_main gmock)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
endif()

# cpp-httplib for the tests' fake servers: Debian's package holds only the split header and a Linux
# library, so the Windows build compiles the single header of the same version, vendored under
# tests/support/third_party/cpp-httplib (its README says where it came from). The target takes the name
# the Linux build gets from pkg-config, so the test folders link it the same way on both systems.
if(ZELVANE_BUILD_TESTS)
  add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
  set_target_properties(PkgConfig::HTTPLIB PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/tests/support/third_party/cpp-httplib
    INTERFACE_LINK_LIBRARIES ws2_32
    # Its winsock2.h brings windows.h: without the printer and GDI headers, whose macros (SetPort ->
    # SetPortA) would rename the code's own members.
    INTERFACE_COMPILE_DEFINITIONS WIN32_LEAN_AND_MEAN)
endif()

# The window: only with a Qt built for Windows (scripts/qt-windows makes one and prints its folder;
# scripts/windows passes it on). Without one the build has no window, as before.
set(ZELVANE_QT_WINDOWS "$ENV{ZELVANE_QT_WINDOWS}" CACHE PATH "Qt for Windows (MinGW-w64) for the window; empty: no window")
if(ZELVANE_BUILD_GUI AND ZELVANE_QT_WINDOWS)
  include(ZelvaneWindowsQt)
elseif(ZELVANE_BUILD_GUI)
  message(STATUS "No Qt for Windows (ZELVANE_QT_WINDOWS; scripts/qt-windows): the window is not built")
  set(ZELVANE_BUILD_GUI OFF)
endif()
