# The installed application and its release packages (`make package`): a
# tarball that runs from the folder it is unpacked into and updates itself,
# and a Debian package installed under /usr that the package manager updates.
#
# Layout below the prefix:
#   bin/korvel                  link to the program
#   libexec/<brand>/            the program, its engine library, the supervisor
#                               and the version record (the app finds its engine
#                               beside itself; the QML modules are built in). Not
#                               lib/: the library is private, no ldconfig call.
#   share/applications, share/icons/hicolor, share/metainfo, share/man/man1,
#   share/doc/<brand>
include(GNUInstallDirs)

# The brand's desktop names, as src/core/config/brand_config.h has them; a
# test holds the installed desktop entry to the one the app writes.
set(korvel_names_korvel "Korvel;com.korvel.app;https://korvel.app;Korvel/Korvel Desktop")
set(korvel_names_murello "Murello;com.varnholm.murello;https://murello.app;Murello/Murello Desktop")
set(korvel_names_ostrane "Ostrane;com.ostrane.app;https://ostrane.com;Ostrane")
set(korvel_names_dunvale "Dunvale;com.dunvale.app;https://dunvale.com;Dunvale")
list(GET korvel_names_${KORVEL_BRAND} 0 KORVEL_DISPLAY_NAME)
list(GET korvel_names_${KORVEL_BRAND} 1 KORVEL_APP_ID)
list(GET korvel_names_${KORVEL_BRAND} 2 KORVEL_WEBSITE)
list(GET korvel_names_${KORVEL_BRAND} 3 KORVEL_DATA_FOLDER)
set(KORVEL_PACKAGE_NAME ${KORVEL_BRAND})
set(KORVEL_MAINTAINER "${KORVEL_DISPLAY_NAME} developers <packages@${KORVEL_APP_ID}>")
set(korvel_private_dir ${CMAKE_INSTALL_LIBEXECDIR}/${KORVEL_BRAND})

set_target_properties(korvel korvel_native korvel_web_engine korvel_supervisor PROPERTIES INSTALL_RPATH "")
# What ships resolves every symbol at load, so its relocations can be read-only.
foreach(shipped korvel korvel_native korvel_web_engine korvel_supervisor)
  target_link_options(${shipped} PRIVATE -Wl,-z,relro -Wl,-z,now)
endforeach()
# A sanitized folder links its programs at fixed addresses
# (cmake/sanitizers.cmake); the programs that ship stay position-independent.
foreach(program korvel korvel_supervisor)
  target_link_options(${program} PRIVATE -pie)
endforeach()
install(TARGETS korvel korvel_supervisor RUNTIME DESTINATION ${korvel_private_dir})
install(TARGETS korvel_native LIBRARY DESTINATION ${korvel_private_dir} NAMELINK_SKIP)
install(TARGETS korvel_web_engine LIBRARY DESTINATION ${korvel_private_dir})
file(RELATIVE_PATH korvel_program_from_bin /bin /${korvel_private_dir}/korvel)
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"${korvel_program_from_bin}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/korvel\" SYMBOLIC)")

set(korvel_brand_art ${PROJECT_SOURCE_DIR}/assets/brands/${KORVEL_BRAND})
if(NOT EXISTS ${korvel_brand_art}/icons)
  set(korvel_brand_art ${PROJECT_SOURCE_DIR}/assets/brands/korvel)
endif()
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${korvel_brand_art}/icons/${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${KORVEL_APP_ID}.png)
endforeach()
install(FILES ${korvel_brand_art}/icons/scalable.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${KORVEL_APP_ID}.svg)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${KORVEL_PACKAGE_NAME})

# The files that name the version are written when the package is made, so
# a release of this build under another version (KORVEL_PACKAGE_VERSION, see
# `make package VERSION=...`) says so everywhere.
install(CODE "
  set(KORVEL_BUILT_VERSION \"${PROJECT_VERSION}\")
  set(KORVEL_DISPLAY_NAME \"${KORVEL_DISPLAY_NAME}\")
  set(KORVEL_APP_ID \"${KORVEL_APP_ID}\")
  set(KORVEL_WEBSITE \"${KORVEL_WEBSITE}\")
  set(KORVEL_DATA_FOLDER \"${KORVEL_DATA_FOLDER}\")
  set(KORVEL_SCHEME \"${KORVEL_BRAND}\")
  set(KORVEL_PACKAGE_NAME \"${KORVEL_PACKAGE_NAME}\")
  set(KORVEL_MAINTAINER \"${KORVEL_MAINTAINER}\")
  set(KORVEL_TEMPLATES \"${PROJECT_SOURCE_DIR}/packaging/linux\")
  set(KORVEL_SCRATCH \"${CMAKE_BINARY_DIR}/package-files\")
  set(KORVEL_PRIVATE_DIR \"${korvel_private_dir}\")
  set(KORVEL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(KORVEL_MANDIR \"${CMAKE_INSTALL_MANDIR}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_package_files.cmake)

# --- Packages -----------------------------------------------------------
# Runtime dependencies of the Debian package: the shared libraries the
# binaries link (dpkg-shlibdeps) and the lines of scripts/deps.txt marked
# "# run" (QML modules, fonts, plugins and the tools run as child processes).
file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/deps.txt korvel_dep_lines REGEX "#[ ]*run$")
set(korvel_runtime_packages "")
foreach(line ${korvel_dep_lines})
  string(REGEX REPLACE "[ \t]*#.*$" "" package "${line}")
  list(APPEND korvel_runtime_packages ${package})
endforeach()
list(JOIN korvel_runtime_packages ", " korvel_runtime_depends)

set(CPACK_PACKAGE_NAME ${KORVEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "${KORVEL_DISPLAY_NAME}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download video, audio and images from web pages")
set(CPACK_PACKAGE_CONTACT "${KORVEL_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL ${KORVEL_WEBSITE})
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_generators.cmake)
set(CPACK_DEBIAN_PACKAGE_NAME ${KORVEL_PACKAGE_NAME})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${korvel_runtime_depends}")
# CPack puts the summary above as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${KORVEL_DISPLAY_NAME} downloads video, audio, images and subtitles from web
 pages and media sites: paste a link and it extracts the media with yt-dlp,
 downloads it with live progress, converts it with ffmpeg and keeps every file
 in a local media library.")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
