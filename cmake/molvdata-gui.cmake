# The data-file editor's gui tests: the program's own start-up on the main
# thread with files and an option on its command line, the tests on a second
# thread, one program for all of them. Included at the end of winelib.cmake,
# inside the gui session's set-up.
add_executable(molv_gui_molvdata_tests ${CMAKE_SOURCE_DIR}/tests/gui/molvdata/molvdata_test.cpp)
molv_winelib_target(molv_gui_molvdata_tests)
# Files the program exports are read back by the headless program.
add_dependencies(molv_gui_molvdata_tests molvdata_resources molvdata_wine molvw32)
set_target_properties(molv_gui_molvdata_tests PROPERTIES SUFFIX .exe RUNTIME_OUTPUT_DIRECTORY ${MOLV_WINE_DIR}/bin
  LINK_DEPENDS ${molvdata_res})
target_link_options(molv_gui_molvdata_tests PRIVATE -mconsole ${molvdata_res})
target_link_libraries(molv_gui_molvdata_tests PRIVATE molvdata_win32 molv_win32 molv_gtest_pic ${molv_wine_imports} -lz)
# The graph decoding of tests/graphics reads its fixtures from there.
target_compile_definitions(molv_gui_molvdata_tests PRIVATE MOLV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  MOLV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/graphics/data" MOLV_HEADLESS="$<TARGET_FILE:molvw32>")
add_test(NAME gui.molvdata COMMAND ${gui_session} run ${MOLV_WINE_DIR} $<TARGET_FILE:molv_gui_molvdata_tests>
         WORKING_DIRECTORY ${MOLV_WINE_DIR})
# Alone in the session: its program's frame takes the activation.
set_tests_properties(gui.molvdata PROPERTIES FIXTURES_REQUIRED gui_session LABELS gui TIMEOUT 240 RUN_SERIAL ON)
