# Installing and packaging what the build makes.
#
# cmake --install lays out the executable and the content (demo/), and here
# the desktop entry, the icon, the manual page, the AppStream metadata, the
# copyright file and the changelog. CPack turns that tree into a Debian
# package under /usr:
#   cpack -G DEB                              (in a build tree; or scripts/package)
#   cpack --config CPackSourceConfig.cmake    (the source tarball)
# The package's Depends line comes from the shared libraries orvo links
# (dpkg-shlibdeps) and the fonts the HUD reads.

# Where people reach the group. The homepage also hosts the AppStream
# screenshot, at HOMEPAGE/screenshot.png.
set(ORVO_CONTACT "Brisklab <orvo@brisklab.example>" CACHE STRING "Maintainer of the Debian package")
set(ORVO_HOMEPAGE "https://brisklab.example/orvo" CACHE STRING "Orvo's web page")
# The AppStream component id: software centres key their listing, reviews and
# updates on it, so it stays the same from release to release.
set(ORVO_APPSTREAM_ID org.brisklab.orvo)

set(ORVO_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
set(ORVO_DIST_BINARY_DIR ${PROJECT_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${ORVO_DIST_BINARY_DIR})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${ORVO_DIST_DIR}/changelog ${ORVO_DIST_DIR}/orvo.6 ${ORVO_DIST_DIR}/orvo.metainfo.xml.in)

# dist/changelog (Debian's format) names the release: its first entry must be
# this version, and its date is the release date in the AppStream metadata.
file(STRINGS ${ORVO_DIST_DIR}/changelog _orvo_changelog_head REGEX "^orvo \\(" LIMIT_COUNT 1)
if(NOT _orvo_changelog_head MATCHES "^orvo \\(([^)]+)\\)" OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "dist/changelog: the first entry must be for version ${PROJECT_VERSION}, found '${_orvo_changelog_head}'")
endif()
file(STRINGS ${ORVO_DIST_DIR}/changelog _orvo_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT _orvo_changelog_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "dist/changelog: no date in the first entry's trailer line '${_orvo_changelog_trailer}'")
endif()
set(_orvo_day ${CMAKE_MATCH_1})
set(_orvo_year ${CMAKE_MATCH_3})
set(_orvo_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _orvo_months ${CMAKE_MATCH_2} _orvo_month)
if(_orvo_month LESS 0)
    message(FATAL_ERROR "dist/changelog: unknown month in '${_orvo_changelog_trailer}'")
endif()
math(EXPR _orvo_month "${_orvo_month} + 1")
string(LENGTH "${_orvo_month}" _orvo_len)
if(_orvo_len EQUAL 1)
    set(_orvo_month 0${_orvo_month})
endif()
string(LENGTH "${_orvo_day}" _orvo_len)
if(_orvo_len EQUAL 1)
    set(_orvo_day 0${_orvo_day})
endif()
set(ORVO_RELEASE_DATE ${_orvo_year}-${_orvo_month}-${_orvo_day})

configure_file(${ORVO_DIST_DIR}/orvo.metainfo.xml.in
    ${ORVO_DIST_BINARY_DIR}/${ORVO_APPSTREAM_ID}.metainfo.xml @ONLY)

# The manual page and the changelog install compressed, the way man and
# Debian expect them; gzip -n keeps the output free of time stamps.
foreach(_orvo_plain orvo.6 changelog)
    execute_process(COMMAND gzip -9nc
        INPUT_FILE ${ORVO_DIST_DIR}/${_orvo_plain}
        OUTPUT_FILE ${ORVO_DIST_BINARY_DIR}/${_orvo_plain}.gz
        RESULT_VARIABLE _orvo_gzip)
    if(NOT _orvo_gzip EQUAL 0)
        message(FATAL_ERROR "gzip failed on dist/${_orvo_plain}")
    endif()
endforeach()

install(FILES ${ORVO_DIST_DIR}/orvo.desktop DESTINATION share/applications)
install(FILES ${ORVO_DIST_DIR}/orvo.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${ORVO_DIST_BINARY_DIR}/orvo.6.gz DESTINATION share/man/man6)
install(FILES ${ORVO_DIST_BINARY_DIR}/${ORVO_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${ORVO_DIST_DIR}/copyright ${ORVO_DIST_BINARY_DIR}/changelog.gz DESTINATION share/doc/orvo)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvo)
set(CPACK_PACKAGE_VENDOR Brisklab)
set(CPACK_PACKAGE_CONTACT "${ORVO_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual demo by Brisklab")
# Debian's extended description: lines of at most 80 columns, as written.
set(CPACK_PACKAGE_DESCRIPTION [[
Orvo is a real-time demo: eight scenes of cube worlds, machines, a
cathedral and flowers, rendered live with OpenGL (deferred lighting, soft
shadows and glows) and cut to its own soundtrack. Every texture, model and
note it shows and plays was generated from source when the package was
built.

Besides playing, orvo can record itself to a video file through ffmpeg,
write its frames as PNG pictures and time its frames as a benchmark.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVO_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The source tarball: the tree as checked out, without version control, build
# trees or editor leftovers.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME orvo-${PROJECT_VERSION})
# (Regular expressions on full paths, escaped twice: CPack writes them into
# its configuration file as CMake strings.)
set(CPACK_SOURCE_IGNORE_FILES
    "/\\\\.git$" "/\\\\.git/"
    "^${PROJECT_SOURCE_DIR}/build[^/]*/" "^${PROJECT_SOURCE_DIR}/out/" "^${PROJECT_BINARY_DIR}/"
    "/__pycache__/" "/\\\\.cache/" "/\\\\.vscode/" "/\\\\.idea/"
    "~$" "\\\\.swp$" "\\\\.orig$" "\\\\.rej$")

include(CPack)
