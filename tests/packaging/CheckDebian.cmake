cmake_minimum_required(VERSION 3.25)

# Builds the Debian package from the build tree with CPack and checks it: the files and links
# where Debian expects them, the runtime dependencies, and lintian's verdict when lintian is there.
#
# Expects BUILD_DIR, WORK_DIR, APP_ID, ICON_SIZES, PROGRAMS, VERSION, and LINTIAN and
# DESKTOP_FILE_VALIDATE (each empty when missing).

file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND cpack --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(deb "${WORK_DIR}/miltea_${VERSION}-1_amd64.deb")
if(NOT result EQUAL 0 OR NOT EXISTS "${deb}")
    message(FATAL_ERROR "cpack did not make ${deb} (${result}):\n${output}")
endif()

function(deb_query option result)
    execute_process(COMMAND dpkg-deb ${option} "${deb}" ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE text
        ERROR_VARIABLE text)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-deb ${option} failed:\n${text}")
    endif()
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

# Every line of the listing as "<path>" or "<path> -> <target>", without the leading ".".
deb_query(-c listing)
string(REGEX REPLACE "[^\n]* \\./" "/" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")

set(expected
    "/usr/lib/miltea/data -> ../../share/miltea/data"
    "/usr/lib/miltea/最新版のダウンロード.html -> ../../share/miltea/最新版のダウンロード.html"
    "/usr/share/miltea/data/JIGYOSYO.CSV" "/usr/share/miltea/data/about.dat"
    "/usr/share/miltea/最新版のダウンロード.html"
    "/usr/share/applications/${APP_ID}.desktop" "/usr/share/metainfo/${APP_ID}.metainfo.xml"
    "/usr/share/doc/miltea/copyright" "/usr/share/doc/miltea/changelog.Debian.gz")
foreach(program IN LISTS PROGRAMS)
    list(APPEND expected "/usr/lib/miltea/${program}" "/usr/bin/${program} -> ../lib/miltea/${program}"
        "/usr/share/man/man1/${program}.1.gz")
endforeach()
# The tool downloads through its helper beside it.
if("miltea-lookup" IN_LIST PROGRAMS)
    list(APPEND expected "/usr/lib/miltea/miltea-fetch")
endif()
foreach(size IN LISTS ICON_SIZES)
    list(APPEND expected "/usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
endforeach()
foreach(entry IN LISTS expected)
    if(NOT entry IN_LIST listing)
        list(JOIN listing "\n" shown)
        message(FATAL_ERROR "the package lacks ${entry}; it holds:\n${shown}")
    endif()
endforeach()
foreach(entry IN LISTS listing)
    if(entry MATCHES "^/" AND NOT entry MATCHES "^/usr/(bin|lib/miltea|share)(/|$)" AND NOT entry STREQUAL "/usr/lib/"
       AND NOT entry STREQUAL "/usr/")
        message(FATAL_ERROR "the package installs ${entry} outside /usr/bin, /usr/lib/miltea and /usr/share")
    endif()
endforeach()

# The menu entry starts the program from the folder that holds its data.
deb_query(-x unpacked "${WORK_DIR}/root")
set(entry_file "${WORK_DIR}/root/usr/share/applications/${APP_ID}.desktop")
file(STRINGS "${entry_file}" entry ENCODING UTF-8)
foreach(line IN ITEMS "Name=ミルテア" "Exec=\"miltea\"" "Path=/usr/lib/miltea" "Icon=${APP_ID}")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "the desktop entry lacks the line ${line}:\n${entry}")
    endif()
endforeach()
if(NOT DESKTOP_FILE_VALIDATE)
    message(FATAL_ERROR "desktop-file-validate is not installed: install the package desktop-file-utils")
endif()
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${entry_file}" RESULT_VARIABLE status OUTPUT_VARIABLE text
        ERROR_VARIABLE text)
    # Hints count too: a second main category lists the program twice in some menus.
    if(NOT status EQUAL 0 OR NOT text STREQUAL "")
        message(FATAL_ERROR "desktop-file-validate rejects or warns about the entry:\n${text}")
    endif()
endif()

deb_query(-f depends Depends)
foreach(package IN ITEMS libqt6widgets6 libicu72 libzip4 libcurl4 fonts-ipafont-gothic)
    if(NOT depends MATCHES "(^|, )${package}( |,|$)")
        message(FATAL_ERROR "the package does not depend on ${package}: ${depends}")
    endif()
    string(REGEX MATCHALL "(^|, )${package}( |,|$)" named "${depends}")
    list(LENGTH named times)
    if(times GREATER 1)
        message(FATAL_ERROR "the package names ${package} ${times} times: ${depends}")
    endif()
endforeach()

deb_query(-I control)
message(STATUS "${control}")

if(LINTIAN)
    execute_process(COMMAND "${LINTIAN}" --no-cfg --info "${deb}" OUTPUT_VARIABLE verdict ERROR_VARIABLE verdict)
    message(STATUS "lintian:\n${verdict}")
    if(verdict MATCHES "(^|\n)E: ")
        message(FATAL_ERROR "lintian reports errors")
    endif()
else()
    message(FATAL_ERROR "lintian is not installed: install the package lintian")
endif()
