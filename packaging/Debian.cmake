# The Debian package: the same program laid out as Debian expects, built by CPack's DEB generator
# (`cpack --config CPackConfig.cmake`, see scripts/package.sh). Its install rules belong to the
# component Debian, which a plain `cmake --install` leaves out:
#
#   /usr/lib/miltea/miltea, miltea-lookup   the programs, which find their data beside them
#   /usr/lib/miltea/miltea-fetch            the tool's download helper
#   /usr/lib/miltea/miltea-formats.so       the tool's module for ICU, ZIP and workbooks
#   /usr/lib/miltea/data, 最新版のダウンロード.html
#                                           links into /usr/share/miltea
#   /usr/bin/miltea, miltea-lookup          links to the programs
#   /usr/share/miltea/                      sample list, about.dat, download link page
#   /usr/share/applications, icons, metainfo, doc/miltea, man/man1

set(MILTEA_MAINTAINER "ミルテア developer <dev@miltea.example>")
set(MILTEA_HOMEPAGE "https://example.invalid/miltea/")
set(deb_prefix /usr)
set(deb_programs lib/miltea)
set(deb_share share/miltea)
set(deb_doc share/doc/miltea)
set(deb_files ${CMAKE_CURRENT_BINARY_DIR}/debian)

foreach(program IN ITEMS miltea miltea-lookup)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${deb_programs} COMPONENT Debian EXCLUDE_FROM_ALL)
        list(APPEND deb_links "bin/${program}=../${deb_programs}/${program}")
    endif()
endforeach()
# The tool's download helper lies beside it, with no link in /usr/bin.
if(TARGET miltea-fetch)
    install(TARGETS miltea-fetch RUNTIME DESTINATION ${deb_programs} COMPONENT Debian EXCLUDE_FROM_ALL)
endif()
if(TARGET miltea-formats)
    install(TARGETS miltea-formats LIBRARY DESTINATION ${deb_programs} COMPONENT Debian EXCLUDE_FROM_ALL)
endif()
if(TARGET miltea-labels)
    install(TARGETS miltea-labels RUNTIME DESTINATION ${deb_programs} COMPONENT Debian EXCLUDE_FROM_ALL)
endif()
list(APPEND deb_links "${deb_programs}/data=../../${deb_share}/data"
    "${deb_programs}/最新版のダウンロード.html=../../${deb_share}/最新版のダウンロード.html")

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/最新版のダウンロード.html DESTINATION ${deb_share}
    COMPONENT Debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/data/about.dat ${PROJECT_SOURCE_DIR}/data/JIGYOSYO.CSV
    DESTINATION ${deb_share}/data COMPONENT Debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/data/KEN_ALL.CSV DESTINATION ${deb_share}/data COMPONENT Debian EXCLUDE_FROM_ALL)
install(DIRECTORY icons/hicolor DESTINATION share/icons COMPONENT Debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${MILTEA_APP_ID}.metainfo.xml DESTINATION share/metainfo
    COMPONENT Debian EXCLUDE_FROM_ALL)

# The menu starts the program in its folder, where it reads data/about.dat and the download page.
set(MILTEA_DESKTOP_EXEC miltea)
set(MILTEA_DESKTOP_PATH ${deb_prefix}/${deb_programs})
configure_file(miltea.desktop.in ${deb_files}/${MILTEA_APP_ID}.desktop @ONLY)
install(FILES ${deb_files}/${MILTEA_APP_ID}.desktop DESTINATION share/applications COMPONENT Debian EXCLUDE_FROM_ALL)

# The copyright file carries the licence text, each line indented and blank lines as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(FIND "${license}" "Permission is hereby granted" first)
string(SUBSTRING "${license}" ${first} -1 license)
string(STRIP "${license}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " MILTEA_LICENSE_TEXT " ${license}")
configure_file(debian/copyright.in ${deb_files}/copyright @ONLY)
install(FILES ${deb_files}/copyright DESTINATION ${deb_doc} COMPONENT Debian EXCLUDE_FROM_ALL)

# The manual pages and the list of commands in the package's description, from the tool's help.
set(deb_pages ${deb_files}/miltea.1 ${deb_files}/miltea-lookup.1)
add_custom_command(OUTPUT ${deb_pages} ${deb_files}/PackageDescription.cmake
    COMMAND ${CMAKE_COMMAND} -DLOOKUP=$<TARGET_FILE:miltea-lookup> -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/debian
        -DOUTPUT=${deb_files} -P ${CMAKE_CURRENT_SOURCE_DIR}/ManPages.cmake
    DEPENDS miltea-lookup ${CMAKE_CURRENT_SOURCE_DIR}/ManPages.cmake ${CMAKE_CURRENT_SOURCE_DIR}/debian/miltea.1.in
        ${CMAKE_CURRENT_SOURCE_DIR}/debian/miltea-lookup.1.in
    VERBATIM)
set(CPACK_PROJECT_CONFIG_FILE ${deb_files}/PackageDescription.cmake)

# Changelog and manual pages compressed as Debian requires: gzip -9 without name or time stamp.
foreach(source IN ITEMS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog ${deb_pages})
    get_filename_component(file ${source} NAME)
    set(compressed ${deb_files}/${file}.gz)
    if(file STREQUAL "changelog")
        set(compressed ${deb_files}/changelog.Debian.gz)
    endif()
    add_custom_command(OUTPUT ${compressed}
        COMMAND gzip -9nc ${source} > ${compressed}
        DEPENDS ${source} VERBATIM)
    list(APPEND deb_compressed ${compressed})
endforeach()
add_custom_target(miltea-debian-files ALL DEPENDS ${deb_compressed})
install(FILES ${deb_files}/changelog.Debian.gz DESTINATION ${deb_doc} COMPONENT Debian EXCLUDE_FROM_ALL)
install(FILES ${deb_files}/miltea.1.gz ${deb_files}/miltea-lookup.1.gz DESTINATION share/man/man1
    COMPONENT Debian EXCLUDE_FROM_ALL)

# Relative links, so the package works wherever its files are unpacked.
install(CODE "
    set(links [[${deb_links}]])
    foreach(link IN LISTS links)
        string(REPLACE \"=\" \";\" parts \"\${link}\")
        list(GET parts 0 name)
        list(GET parts 1 target)
        set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${name}\")
        get_filename_component(folder \"\${path}\" DIRECTORY)
        file(MAKE_DIRECTORY \"\${folder}\")
        file(CREATE_LINK \"\${target}\" \"\${path}\" SYMBOLIC)
    endforeach()
" COMPONENT Debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME miltea)
set(CPACK_PACKAGE_VERSION ${MILTEA_PRODUCT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MILTEA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese postal codes of addresses and business establishments")
# The list of the tool's commands is added from its help when the package is made.
set(CPACK_PACKAGE_DESCRIPTION
    "ミルテア (Miltea) looks up Japan Post's postal codes offline: the codes of
addresses (KEN_ALL.CSV) and the individual codes of business establishments
(JIGYOSYO.CSV). It finds the code of an address and the places of a code,
searches establishments by name, reading or address, checks the postal codes
of a customer list (CSV, XLSX), prints address labels with customer barcodes,
and updates the lists, keeping every edition to tell what changed and when.
The package holds the desktop program and the command-line tool
miltea-lookup, with sample lists; each user may put Japan Post's current
lists in ~/.local/share/miltea/.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX ${deb_prefix})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Debian)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MILTEA_HOMEPAGE})
# dpkg-shlibdeps names the packages of the libraries the programs link, each once. Named here only
# what no program links: the font. Without dpkg-shlibdeps the runtimes are named by hand instead.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
find_program(MILTEA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MILTEA_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    string(PREPEND CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6widgets6 (>= 6.4), libicu72, libzip4, libcurl4, ")
endif()
include(CPack)
