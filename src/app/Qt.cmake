# The Qt side of the shell. Included from this folder's CMakeLists when the window is built.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

# Application object, dialogs, handler guard and signal handling: what the windows build on.
add_library(appqt STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TerminationSignals.cpp
)
target_include_directories(appqt PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(appqt PUBLIC Qt6::Widgets platform report)
target_compile_definitions(appqt PRIVATE MILTEA_PRODUCT_VERSION="${MILTEA_PRODUCT_VERSION}" MILTEA_APP_ID="${MILTEA_APP_ID}")

# The entry routine: start-up, message loop and shutdown around the windows of src/ui.
add_library(shell STATIC ${CMAKE_CURRENT_LIST_DIR}/Entry.cpp)
target_link_libraries(shell PUBLIC appqt ui datastore)

add_executable(miltea ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(miltea PRIVATE shell)
set_target_properties(miltea PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
