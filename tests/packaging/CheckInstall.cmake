cmake_minimum_required(VERSION 3.25)

# Runs `cmake --install` into a fresh folder and checks that it holds a complete, self-contained
# program: the programs that were built, the download link page, data/, and the desktop files
# pointing at this very folder.

file(REMOVE_RECURSE "${INSTALL_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${INSTALL_DIR}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

set(expected "最新版のダウンロード.html" "data/about.dat"
    "share/applications/${APP_ID}.desktop" "share/metainfo/${APP_ID}.metainfo.xml")
foreach(program IN LISTS PROGRAMS)
    list(APPEND expected "${program}")
endforeach()
foreach(size IN LISTS ICON_SIZES)
    list(APPEND expected "share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
endforeach()
if(EXISTS "${SOURCE_DIR}/data/JIGYOSYO.CSV")
    list(APPEND expected "data/JIGYOSYO.CSV")
endif()
list(APPEND expected "data/KEN_ALL.CSV")

set(missing "")
foreach(file IN LISTS expected)
    if(NOT EXISTS "${INSTALL_DIR}/${file}")
        list(APPEND missing "${file}")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "not installed into ${INSTALL_DIR}: ${missing}")
endif()

file(STRINGS "${INSTALL_DIR}/share/applications/${APP_ID}.desktop" entry ENCODING UTF-8)
foreach(line IN ITEMS "Exec=\"${INSTALL_DIR}/miltea\"" "Path=${INSTALL_DIR}" "Icon=${APP_ID}")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "the desktop entry lacks the line ${line}:\n${entry}")
    endif()
endforeach()
