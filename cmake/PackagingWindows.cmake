# SPDX-License-Identifier: MIT
# The Windows package: quorvane.exe and quorvane-outline.exe with everything they need beside
# them, as a zip and as an installer made by NSIS (`cpack -G ZIP` and `cpack -G NSIS`, which
# scripts/package runs). The Qt for Windows here has no windeployqt, so what the programs load
# is named: Qt's DLLs, the windows platform plugin, the JPEG and GIF readers (bitmaps and PNG
# are Qt Gui's own), and the mingw runtime.
install(TARGETS quorvane RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QJpegPlugin> $<TARGET_FILE:Qt6::QGifPlugin> DESTINATION imageformats)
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

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Draw a collision outline over an image and save it as text")
set(CPACK_PACKAGE_FILE_NAME quorvane-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quorvane)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The programs sit in the installation's top folder, beside their DLLs; the Start menu gets
# the program and the uninstaller.
set(CPACK_PACKAGE_EXECUTABLES quorvane Quorvane)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_DISPLAY_NAME Quorvane)
set(CPACK_NSIS_PACKAGE_NAME Quorvane)
set(CPACK_NSIS_INSTALLED_ICON_NAME quorvane.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_STRIP_FILES ON)
# The programs only; the reader's header is for game projects.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
# A 64-bit installer for a 64-bit program, installing into the 64-bit Program Files: CPack's
# own NSIS script with the target named after its first line (which holds its byte order mark).
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in nsis_template)
string(FIND "${nsis_template}" "\n" first_line_end)
math(EXPR first_line_end "${first_line_end} + 1")
string(SUBSTRING "${nsis_template}" 0 ${first_line_end} nsis_first_line)
string(SUBSTRING "${nsis_template}" ${first_line_end} -1 nsis_rest)
file(WRITE ${PROJECT_BINARY_DIR}/nsis/NSIS.template.in
     "${nsis_first_line}Target amd64-unicode\n${nsis_rest}")
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_BINARY_DIR}/nsis)
set(CPACK_GENERATOR ZIP NSIS)
include(CPack)
