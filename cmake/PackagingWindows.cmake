# SPDX-License-Identifier: MIT
# The Windows package: quorvane.exe and quorvane-outline.exe with everything they need beside
# them, as a zip and as an installer made by NSIS (`cpack -G ZIP` and `cpack -G NSIS`, which
# scripts/package runs). The Qt for Windows here has no windeployqt, so what the programs load
# is named: Qt's DLLs, the windows platform plugin for the program (quorvane-outline needs
# none: it opens no window), the native style, the JPEG and GIF readers (bitmaps and PNG are
# Qt Gui's own) and the ICO reader, which Qt loads too when it looks for a picture's reader, and
# the mingw runtime. tests/windows_package_test.sh fails on any DLL or plugin
# the programs load that the package lacks.
install(TARGETS quorvane RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
install(FILES $<TARGET_FILE:Qt6::QJpegPlugin> $<TARGET_FILE:Qt6::QGifPlugin> $<TARGET_FILE:Qt6::QICOPlugin>
        DESTINATION imageformats)
foreach(library libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
        message(FATAL_ERROR "The mingw runtime's ${library} is not where the compiler says")
    endif()
    file(REAL_PATH "${found}" found)
    install(FILES ${found} DESTINATION .)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
# Windows has no man page: quorvane --help names this file, beside the program.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
# CPACK_STRIP_FILES strips only the programs; the DLLs are stripped here, as installed (the
# mingw runtime's libstdc++ alone carries 22 MB of debugging information).
install(CODE "set(QUORVANE_STRIP \"${CMAKE_STRIP}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/windows/StripDlls.cmake)

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Draw a collision outline over an image and save it as text")
set(CPACK_PACKAGE_FILE_NAME quorvane-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quorvane)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The programs only; the reader's header is for game projects.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
# The installer is the project's own script (cmake/windows/NSIS.template.in), which CPack fills
# in with the files and the version.
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_QUORVANE_ICON ${PROJECT_SOURCE_DIR}/data/icons/quorvane.ico)
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/windows)
set(CPACK_GENERATOR ZIP NSIS)
include(CPack)
