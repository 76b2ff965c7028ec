# SPDX-License-Identifier: MIT
# Each Windows program's icon, version information and manifest, compiled in from
# data/windows/program.rc.in and program.manifest.in with the project's version.
set(QUORVANE_RC_VENDOR "The Quorvane developers")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE QUORVANE_RC_COPYRIGHT REGEX "^Copyright" LIMIT_COUNT 1)
set(QUORVANE_RC_ICON ${PROJECT_SOURCE_DIR}/data/icons/quorvane.ico)
set(QUORVANE_RC_VERSION_DOTTED ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(QUORVANE_RC_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)

function(quorvane_windows_resources target description)
    set(QUORVANE_RC_NAME ${target})
    set(QUORVANE_RC_DESCRIPTION ${description})
    set(folder ${PROJECT_BINARY_DIR}/windows-resources/${target})
    set(QUORVANE_RC_MANIFEST ${folder}/program.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/data/windows/program.manifest.in ${QUORVANE_RC_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/data/windows/program.rc.in ${folder}/program.rc @ONLY)
    target_sources(${target} PRIVATE ${folder}/program.rc)
    # windres does not see that the resource file takes in the icon and the manifest.
    set_source_files_properties(${folder}/program.rc TARGET_DIRECTORY ${target} PROPERTIES
                                OBJECT_DEPENDS "${QUORVANE_RC_ICON};${QUORVANE_RC_MANIFEST}")
endfunction()
