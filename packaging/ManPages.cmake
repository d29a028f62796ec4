# Writes the manual pages and the package's long description from `miltea-lookup --help`, so the
# commands they list are the ones the tool has, described in the tool's own words.
#
# cmake -DLOOKUP=<miltea-lookup> -DSOURCE=<packaging/debian> -DOUTPUT=<folder> -P ManPages.cmake
cmake_minimum_required(VERSION 3.25)

# The words of the text as lines of at most 76 characters, each indented by one space and the
# lines after the first by three more, as a package's description is written.
function(wrapped text out)
    # A semicolon would part a list's items: it travels as a mark of its own.
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE " " ";" words "${text}")
    set(result "")
    set(line "")
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(NOT line STREQUAL "" AND length GREATER 76)
            string(APPEND result "${line}\n")
            set(line "   ${word}")
        elseif(line STREQUAL "")
            set(line " ${word}")
        else()
            string(APPEND line " ${word}")
        endif()
    endforeach()
    string(REPLACE "<semicolon>" ";" result "${result}${line}\n")
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${LOOKUP} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${LOOKUP} --help ended with status ${status}")
endif()
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
list(GET lines 0 MILTEA_SUMMARY_JA)
list(GET lines 1 MILTEA_SUMMARY_EN)

# Each command's line of the help's subcommand section: its name, then what it does.
set(in_section FALSE)
set(MILTEA_COMMANDS_MAN "")
set(commands_text "")
foreach(line IN LISTS lines)
    if(line MATCHES "Subcommands:$")
        set(in_section TRUE)
    elseif(in_section AND line MATCHES "^  ([a-z-]+) +(.+)$")
        set(name ${CMAKE_MATCH_1})
        set(what ${CMAKE_MATCH_2})
        string(REPLACE "\\" "\\e" roff "${what}")
        string(REPLACE "-" "\\-" roff "${roff}")
        string(APPEND MILTEA_COMMANDS_MAN ".TP\n.B ${name}\n${roff}\n")
        string(REGEX REPLACE "^[^/]*/ *" "" english "${what}")
        wrapped("${name}: ${english}" entry)
        string(APPEND commands_text "${entry}")
    elseif(in_section)
        break()
    endif()
endforeach()
if(MILTEA_COMMANDS_MAN STREQUAL "")
    message(FATAL_ERROR "${LOOKUP} --help lists no subcommands")
endif()
string(REPLACE "-" "\\-" MILTEA_SUMMARY_EN_MAN "${MILTEA_SUMMARY_EN}")

foreach(page IN ITEMS miltea.1 miltea-lookup.1)
    configure_file(${SOURCE}/${page}.in ${OUTPUT}/${page} @ONLY)
endforeach()
# Read by cpack (CPACK_PROJECT_CONFIG_FILE) when it makes the package.
string(REPLACE "\"" "\\\"" commands_text "${commands_text}")
file(WRITE ${OUTPUT}/PackageDescription.cmake
    "string(APPEND CPACK_PACKAGE_DESCRIPTION \"\\n\\nThe commands of miltea-lookup:\\n${commands_text}\")\n")
