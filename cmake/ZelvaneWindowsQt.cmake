# The window in the Windows build: Qt for MinGW-w64 from ZELVANE_QT_WINDOWS (scripts/qt-windows makes
# it and prints its folder), with the host's Qt (the same version) for moc, rcc, uic and lrelease.
# Included by ZelvaneWindows.cmake when that folder is given.

if(NOT EXISTS ${ZELVANE_QT_WINDOWS}/lib/cmake/Qt6/Qt6Config.cmake)
  message(FATAL_ERROR "ZELVANE_QT_WINDOWS=${ZELVANE_QT_WINDOWS} holds no Qt for Windows (scripts/qt-windows makes one)")
endif()
# The toolchain searches the MinGW tree only; the Qt folder is one more root of it.
list(APPEND CMAKE_FIND_ROOT_PATH ${ZELVANE_QT_WINDOWS})
list(APPEND CMAKE_PREFIX_PATH ${ZELVANE_QT_WINDOWS})
set(QT_HOST_PATH /usr CACHE PATH "The host's Qt, for the code generators and lrelease")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The host Qt's CMake packages")
if(NOT EXISTS ${QT_HOST_PATH_CMAKE_DIR}/Qt6CoreTools/Qt6CoreToolsConfig.cmake)
  message(FATAL_ERROR "The host's Qt tools not found in ${QT_HOST_PATH_CMAKE_DIR} (Debian packages qt6-base-dev, qt6-base-dev-tools)")
endif()

# SimpleIni (the window's settings file) is header-only for the window's use of it: the host's header,
# beside nlohmann's in the folder of host headers.
file(CREATE_LINK /usr/include/SimpleIni.h ${ZELVANE_HOST_HEADERS}/SimpleIni.h SYMBOLIC)
if(NOT EXISTS ${ZELVANE_HOST_HEADERS}/SimpleIni.h)
  message(FATAL_ERROR "SimpleIni.h not found under /usr/include (Debian package libsimpleini-dev)")
endif()

# The MinGW runtime the Qt DLLs are linked against (zelvanetool.exe itself links it statically, as every
# program of the Windows build does).
set(ZELVANE_MINGW_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(path "${path}" REALPATH)
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    message(FATAL_ERROR "${dll} not found by ${CMAKE_CXX_COMPILER} (Debian package g++-mingw-w64-x86-64-posix)")
  endif()
  list(APPEND ZELVANE_MINGW_RUNTIME_DLLS ${path})
endforeach()

# Qt's own captions in Simplified Chinese (standard dialog buttons): the host's .qm files serve every
# platform.
set(ZELVANE_QT_TRANSLATIONS /usr/share/qt6/translations/qtbase_zh_CN.qm)
if(NOT EXISTS ${ZELVANE_QT_TRANSLATIONS})
  message(FATAL_ERROR "${ZELVANE_QT_TRANSLATIONS} not found (Debian package qt6-translations-l10n)")
endif()

# zelvane_windows_deploy_qt(<target> [PLATFORMS <plugin>...]): after <target> is linked, puts beside it
# what it needs to start on Windows: the Qt DLLs it links and the MinGW runtime they need, the platform
# plugins in platforms/ (qwindows unless named), the Windows style in styles/ and Qt's Chinese captions in
# translations/. Qt takes the executable's folder as its prefix when Qt6Core.dll lies beside the
# executable, so it finds all three folders there.
function(zelvane_windows_deploy_qt target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "PLATFORMS")
  if(NOT ARG_PLATFORMS)
    set(ARG_PLATFORMS qwindows)
  endif()
  set(plugins ${ZELVANE_QT_WINDOWS}/plugins)
  set(platform_plugins)
  foreach(platform ${ARG_PLATFORMS})
    list(APPEND platform_plugins ${plugins}/platforms/${platform}.dll)
  endforeach()
  foreach(plugin ${platform_plugins} ${plugins}/styles/qwindowsvistastyle.dll)
    if(NOT EXISTS ${plugin})
      message(FATAL_ERROR "${plugin} not found: the Qt in ${ZELVANE_QT_WINDOWS} lacks it")
    endif()
  endforeach()
  set(dir $<TARGET_FILE_DIR:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/platforms ${dir}/styles ${dir}/translations
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:${target}> ${ZELVANE_MINGW_RUNTIME_DLLS} ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${platform_plugins} ${dir}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${plugins}/styles/qwindowsvistastyle.dll ${dir}/styles
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZELVANE_QT_TRANSLATIONS} ${dir}/translations
    COMMAND_EXPAND_LISTS
    VERBATIM)
endfunction()
