# Run by `cmake --install`: writes the desktop entry for the folder being installed, so the menu
# starts the program from that folder with the folder as current directory (the program reads
# data/about.dat and the download link page from there), then installs it.
#
# Expects MILTEA_DESKTOP_TEMPLATE, MILTEA_DESKTOP_FILE and MILTEA_APP_ID.

# The program as one quoted Exec argument: a backslash before ", `, $ and \ inside the quotes, %
# doubled, and every backslash doubled once more by the rule for string values.
function(quote_exec_argument path result)
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${path}")
    string(REPLACE "%" "%%" quoted "${quoted}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    set(${result} "${quoted}" PARENT_SCOPE)
endfunction()

quote_exec_argument("${CMAKE_INSTALL_PREFIX}/miltea" MILTEA_DESKTOP_EXEC)
string(REPLACE "\\" "\\\\" MILTEA_DESKTOP_PATH "${CMAKE_INSTALL_PREFIX}")
configure_file("${MILTEA_DESKTOP_TEMPLATE}" "${MILTEA_DESKTOP_FILE}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${MILTEA_DESKTOP_FILE}")
