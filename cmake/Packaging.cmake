# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in a build configured for /usr (scripts/package does it).
# Its dependencies are what dpkg-shlibdeps finds the program linked to.

# Where Debian looks for them, and harmless elsewhere: the licence in Debian's machine-readable
# form, made from LICENSE, and the release history, compressed as Debian ships it.
set(QUORVANE_DOC_FOLDER ${PROJECT_BINARY_DIR}/doc)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n\n(.*)" found "${license}")
set(QUORVANE_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " QUORVANE_LICENSE_TERMS " ${terms}")
configure_file(data/debian/copyright.in ${QUORVANE_DOC_FOLDER}/copyright @ONLY)
configure_file(data/debian/changelog ${QUORVANE_DOC_FOLDER}/changelog COPYONLY)
execute_process(COMMAND gzip -9nkf changelog WORKING_DIRECTORY ${QUORVANE_DOC_FOLDER}
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${QUORVANE_DOC_FOLDER}/copyright ${QUORVANE_DOC_FOLDER}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvane)

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[draw a collision outline over an image and save it as text
Quorvane loads an image, lets you click the vertices of a closed polygon onto
it, and saves the outline as a plain-text collision file that game code reads:
the highest vertex index, then the X and Y of every vertex, one number a line,
in pixels of the image.

Any vertex can be selected again and placed anew. It opens Windows bitmaps of
every kind, PNG, JPEG and GIF, and saving never damages an existing file.

The package also holds quorvane-outline, a command-line tool that checks a
collision file for what a physics engine refuses (edges that cross, repeated
or unplaced vertices), renders the outline over its picture as a PNG, and
exports it as JSON, SVG, CSV or a Godot 4 scene, or in the forms that Box2D
(JSON or C++), Matter.js, Tiled and a Godot 4 shape resource take. It also
simplifies an outline, traces a first one around a sprite, and works on many
files at once.]=])
set(QUORVANE_PACKAGE_MAINTAINER "The Quorvane developers <quorvane@users.noreply.github.com>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tool window's captions fit at a readable size only in a narrow font; Qt's own texts come
# in the user's language only with its translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-urw-base35 | fonts-dejavu-extra, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
# The program and quorvane-outline; the reader's header is for game projects, which take it
# from the source tree or a `cmake --install` (a distribution would ship it as a -dev package).
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
set(CPACK_GENERATOR DEB)
include(CPack)
