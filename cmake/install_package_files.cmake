# Run by `cmake --install` (and cpack): writes the files that name the
# package's version (KORVEL_PACKAGE_VERSION when set, else the built one) and
# installs them: the version record beside the program, the desktop entry,
# the metainfo, the manual page and the Debian changelog.
set(KORVEL_PACKAGE_VERSION "$ENV{KORVEL_PACKAGE_VERSION}")
if(KORVEL_PACKAGE_VERSION STREQUAL "")
  set(KORVEL_PACKAGE_VERSION "${KORVEL_BUILT_VERSION}")
endif()
if(NOT KORVEL_PACKAGE_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "KORVEL_PACKAGE_VERSION must read MAJOR.MINOR.PATCH, not \"${KORVEL_PACKAGE_VERSION}\"")
endif()
# Reproducible: the dates come from SOURCE_DATE_EPOCH when it is set.
string(TIMESTAMP KORVEL_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP KORVEL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(KORVEL_EXECUTABLE korvel)

# One scratch folder per version, so two packages made at once do not meet.
set(out "${KORVEL_SCRATCH}/${KORVEL_PACKAGE_VERSION}")
file(MAKE_DIRECTORY "${out}")
file(WRITE "${out}/version.json" "{\"version\": \"${KORVEL_PACKAGE_VERSION}\", \"build_number\": \"1\"}\n")
configure_file("${KORVEL_TEMPLATES}/app.desktop.in" "${out}/${KORVEL_APP_ID}.desktop" @ONLY)
configure_file("${KORVEL_TEMPLATES}/app.metainfo.xml.in" "${out}/${KORVEL_APP_ID}.metainfo.xml" @ONLY)
configure_file("${KORVEL_TEMPLATES}/korvel.1.in" "${out}/korvel.1" @ONLY)
configure_file("${KORVEL_TEMPLATES}/changelog.in" "${out}/changelog" @ONLY)
# Debian wants these compressed at the highest level and without a time stamp.
foreach(page korvel.1 changelog)
  execute_process(COMMAND gzip -9nf "${out}/${page}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed on ${out}/${page}")
  endif()
endforeach()

set(root "${CMAKE_INSTALL_PREFIX}")
file(INSTALL "${out}/version.json" DESTINATION "${root}/${KORVEL_PRIVATE_DIR}")
file(INSTALL "${out}/${KORVEL_APP_ID}.desktop" DESTINATION "${root}/${KORVEL_DATADIR}/applications")
file(INSTALL "${out}/${KORVEL_APP_ID}.metainfo.xml" DESTINATION "${root}/${KORVEL_DATADIR}/metainfo")
file(INSTALL "${out}/korvel.1.gz" DESTINATION "${root}/${KORVEL_MANDIR}/man1")
file(INSTALL "${out}/changelog.gz" DESTINATION "${root}/${KORVEL_DATADIR}/doc/${KORVEL_PACKAGE_NAME}")
