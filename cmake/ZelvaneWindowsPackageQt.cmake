# The window in the Windows packages, laid out as zelvane_windows_deploy_qt lays it out in
# build-windows/bin: zelvanetool.exe, the Qt DLLs it links and the MinGW runtime they need,
# platforms/qwindows.dll, styles/qwindowsvistastyle.dll and Qt's Chinese captions in translations/.
# And Qt's licence texts with where its source comes from: the LGPL-3.0 (with the GPL-3.0 it builds on)
# and the texts of the third-party code Qt bundles, from the Qt build itself, and "Qt source.txt" naming
# Debian's qt6-base source package, its version and the patches the recipe applies (the recipe's own
# patch is shipped beside it). Included by ZelvaneWindowsPackage.cmake.

install(TARGETS zelvanetool RUNTIME DESTINATION .)
install(FILES $<TARGET_RUNTIME_DLLS:zelvanetool> ${ZELVANE_MINGW_RUNTIME_DLLS} DESTINATION .)
install(FILES ${ZELVANE_QT_WINDOWS}/plugins/platforms/qwindows.dll DESTINATION platforms)
install(FILES ${ZELVANE_QT_WINDOWS}/plugins/styles/qwindowsvistastyle.dll DESTINATION styles)
install(FILES ${ZELVANE_QT_TRANSLATIONS} DESTINATION translations)

# The licence texts the Qt build carries (Qt's recipe copies qtbase's LICENSES folder into it); the
# commercial licence is not the one these DLLs come under.
set(qt_licences ${ZELVANE_QT_WINDOWS}/LICENSES)
foreach(required LGPL-3.0-only.txt GPL-3.0-only.txt)
  if(NOT EXISTS ${qt_licences}/${required})
    message(FATAL_ERROR "${qt_licences}/${required} not found: Qt's licence texts go into the packages")
  endif()
endforeach()
install(DIRECTORY ${qt_licences}/ DESTINATION licences/Qt
        PATTERN "LicenseRef-Qt-Commercial.txt" EXCLUDE)

# Where the source comes from: the version and the patches as the recipe names them.
set(recipe ${PROJECT_SOURCE_DIR}/scripts/qt-windows-recipe)
file(STRINGS ${recipe}/build.sh source_line REGEX " source --download-only qt6-base=")
string(REGEX REPLACE ".*qt6-base=([^ ]+).*" "\\1" qt_source_version "${source_line}")
file(STRINGS ${recipe}/build.sh patch_line REGEX "^for p in .*; do$")
# (file(STRINGS) gives the line's ";" as "\;".)
string(REGEX REPLACE "^for p in ([^;\\]*)[\\]?; do$" "\\1" debian_patches "${patch_line}")
string(REGEX REPLACE "[+~-].*" "" ZELVANE_QT_VERSION "${qt_source_version}")
if(NOT qt_source_version OR NOT debian_patches)
  message(FATAL_ERROR "Cannot read the Qt source version and patches from ${recipe}/build.sh")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-installer/qt-source.txt.in
               "${CMAKE_BINARY_DIR}/package-texts/Qt source.txt" @ONLY NEWLINE_STYLE CRLF)
install(FILES "${CMAKE_BINARY_DIR}/package-texts/Qt source.txt" ${recipe}/direct2d-off.patch
        DESTINATION licences/Qt)
