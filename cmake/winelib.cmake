# The windowed program on winelib: framework/win32 and app/win32 compiled with
# wineg++, resources with wrc, linked with the libraries of this build into
# ${MOLV_WINE_DIR}/bin/molvw32.exe (a launcher script and molvw32.exe.so).
# Without Wine nothing here is built and the rest of the build is unchanged.
find_program(MOLV_WINEGXX wineg++)
find_program(MOLV_WRC wrc)
find_path(MOLV_WINE_INCLUDE windows.h PATHS /usr/include/wine/wine/windows NO_DEFAULT_PATH)
if(NOT MOLV_WINEGXX OR NOT MOLV_WRC OR NOT MOLV_WINE_INCLUDE)
  message(STATUS "winelib: wineg++, wrc or the Wine headers missing; the windowed program is not built")
  return()
endif()
message(STATUS "winelib: the windowed program goes to ${MOLV_WINE_DIR}/bin")

set(wine_launch ${CMAKE_SOURCE_DIR}/cmake/wine-launch.sh)
file(MAKE_DIRECTORY ${MOLV_WINE_DIR}/bin)
set(molvw32_res ${CMAKE_CURRENT_BINARY_DIR}/winelib/molvw32.res)
file(GLOB molvw32_res_inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.rc ${CMAKE_SOURCE_DIR}/resources/*.ico
     ${CMAKE_SOURCE_DIR}/resources/*.cur ${CMAKE_SOURCE_DIR}/resources/toolbar/*.bmp)
add_custom_command(OUTPUT ${molvw32_res}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/winelib
  COMMAND ${MOLV_WRC} -I${MOLV_WINE_INCLUDE} -o ${molvw32_res} ${CMAKE_SOURCE_DIR}/resources/molvw32.rc
  DEPENDS ${molvw32_res_inputs}
  COMMENT "Compiling the windowed program's resources")
add_custom_target(molvw32_resources DEPENDS ${molvw32_res})

# The winelib objects go into a shared object: position-independent, like
# every library they link.
function(molv_winelib_target target)
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER ${wine_launch} CXX_LINKER_LAUNCHER ${wine_launch})
  target_compile_options(${target} PRIVATE -fPIC)
endfunction()

file(GLOB win32_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/framework/win32/*.cpp ${CMAKE_SOURCE_DIR}/app/win32/*.cpp
     ${CMAKE_SOURCE_DIR}/wizards/win32/*.cpp)
list(REMOVE_ITEM win32_srcs ${CMAKE_SOURCE_DIR}/app/win32/winmain.cpp)
add_library(molv_win32 STATIC ${win32_srcs})
molv_winelib_target(molv_win32)
target_link_libraries(molv_win32 PUBLIC app_model app_lib framework wizards)
set(molv_wine_imports -luser32 -lgdi32 -ladvapi32 -lshell32 -lole32 -lcomdlg32 -lcomctl32 -lwinspool)

add_executable(molvw32_wine ${CMAKE_SOURCE_DIR}/app/win32/winmain.cpp)
molv_winelib_target(molvw32_wine)
add_dependencies(molvw32_wine molvw32_resources)
set_target_properties(molvw32_wine PROPERTIES OUTPUT_NAME molvw32 SUFFIX .exe
  RUNTIME_OUTPUT_DIRECTORY ${MOLV_WINE_DIR}/bin LINK_DEPENDS ${molvw32_res})
target_link_options(molvw32_wine PRIVATE -mwindows ${molvw32_res})
target_link_libraries(molvw32_wine PRIVATE molv_win32 ${molv_wine_imports})
foreach(beside molverrs.msg prolog.pst postlog.pst)
  configure_file(${CMAKE_SOURCE_DIR}/resources/${beside} ${MOLV_WINE_DIR}/bin/${beside} COPYONLY)
endforeach()

# The data-file editor program.
include(${CMAKE_SOURCE_DIR}/cmake/molvdata.cmake)

# Small programs of the gui sessions (tests/gui): molv_NAME.exe from NAME.cpp.
function(molv_session_program name)
  add_executable(molv_${name} ${CMAKE_SOURCE_DIR}/tests/gui/${name}.cpp)
  molv_winelib_target(molv_${name})
  set_target_properties(molv_${name} PROPERTIES SUFFIX .exe RUNTIME_OUTPUT_DIRECTORY ${MOLV_WINE_DIR}/bin)
  target_include_directories(molv_${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_options(molv_${name} PRIVATE -mwindows)
  target_link_libraries(molv_${name} PRIVATE -luser32)
endfunction()
# Holds the desktop of a gui session open (tests/gui/session.sh).
molv_session_program(desktop_keeper)

# Reads, sets and holds the clipboard from a second process of a gui session.
add_executable(molv_clipboard_tool ${CMAKE_SOURCE_DIR}/tests/gui/clipboard_tool.cpp)
molv_winelib_target(molv_clipboard_tool)
set_target_properties(molv_clipboard_tool PROPERTIES SUFFIX .exe RUNTIME_OUTPUT_DIRECTORY ${MOLV_WINE_DIR}/bin)
target_include_directories(molv_clipboard_tool PRIVATE ${CMAKE_SOURCE_DIR})
target_link_options(molv_clipboard_tool PRIVATE -mwindows)
target_link_libraries(molv_clipboard_tool PRIVATE -luser32 -lkernel32)

# Adds the gui session's test printer (tests/gui/printer/printer.sh).
add_executable(molv_add_printer ${CMAKE_SOURCE_DIR}/tests/gui/printer/add_printer.cpp)
molv_winelib_target(molv_add_printer)
set_target_properties(molv_add_printer PROPERTIES SUFFIX .exe RUNTIME_OUTPUT_DIRECTORY ${MOLV_WINE_DIR}/bin)
target_include_directories(molv_add_printer PRIVATE ${CMAKE_SOURCE_DIR})
target_link_options(molv_add_printer PRIVATE -mwindows)
target_link_libraries(molv_add_printer PRIVATE -lwinspool)

# The text printer against plain GDI output (bench/printer_winelib.cpp) and
# the GDI player against the PostScript export (bench/graph_winelib.cpp), run
# by hand under the gui session.
if(MOLV_BENCH)
  foreach(bench printer graph)
    add_executable(molv_${bench}_bench ${CMAKE_SOURCE_DIR}/bench/${bench}_winelib.cpp)
    molv_winelib_target(molv_${bench}_bench)
    set_target_properties(molv_${bench}_bench PROPERTIES SUFFIX .exe RUNTIME_OUTPUT_DIRECTORY ${MOLV_WINE_DIR}/bin)
    target_link_options(molv_${bench}_bench PRIVATE -mconsole)
    target_link_libraries(molv_${bench}_bench PRIVATE molv_win32 ${molv_wine_imports})
  endforeach()
  # Line execution in the interactive program (bench/time_programs.py --windowed),
  # opening Function Lookup against the About box, and the series edit window
  # on a long series (bench/serieswindow_winelib.cpp), the wizards
  # (bench/wizards_winelib.cpp): the program's resources, for their dialogs.
  foreach(bench interactive browsers serieswindow wizards)
    add_executable(molv_${bench}_bench ${CMAKE_SOURCE_DIR}/bench/${bench}_winelib.cpp)
    molv_winelib_target(molv_${bench}_bench)
    add_dependencies(molv_${bench}_bench molvw32_resources)
    set_target_properties(molv_${bench}_bench PROPERTIES SUFFIX .exe RUNTIME_OUTPUT_DIRECTORY ${MOLV_WINE_DIR}/bin
      LINK_DEPENDS ${molvw32_res})
    target_link_options(molv_${bench}_bench PRIVATE -mconsole ${molvw32_res})
    target_link_libraries(molv_${bench}_bench PRIVATE molv_win32 ${molv_wine_imports})
  endforeach()
endif()

add_test(NAME winelib.headers
         COMMAND ${CMAKE_COMMAND} -DCXX=${MOLV_WINEGXX} -DSRC=${CMAKE_SOURCE_DIR}
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/winelib/headers -P ${CMAKE_SOURCE_DIR}/tests/winelib_headers.cmake)

# GoogleTest for winelib programs: built from its sources, position-independent.
find_path(MOLV_GTEST_SRC src/gtest-all.cc PATHS /usr/src/googletest/googletest NO_DEFAULT_PATH)
if(NOT MOLV_GTEST_SRC)
  message(STATUS "winelib: /usr/src/googletest missing; the gui tests are not built")
  return()
endif()
add_library(molv_gtest_pic STATIC ${MOLV_GTEST_SRC}/src/gtest-all.cc ${MOLV_GTEST_SRC}/src/gtest_main.cc)
target_include_directories(molv_gtest_pic PUBLIC ${MOLV_GTEST_SRC} ${MOLV_GTEST_SRC}/include)
set_target_properties(molv_gtest_pic PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(molv_gtest_pic PRIVATE -fPIC -w)

file(GLOB gui_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/gui/*_test.cpp)
add_executable(molv_gui_tests ${gui_test_srcs} ${CMAKE_SOURCE_DIR}/tests/gui/screenshot.cpp)
add_dependencies(molv_gui_tests molv_clipboard_tool)
molv_winelib_target(molv_gui_tests)
add_dependencies(molv_gui_tests molvw32_resources)
set_target_properties(molv_gui_tests PROPERTIES SUFFIX .exe RUNTIME_OUTPUT_DIRECTORY ${MOLV_WINE_DIR}/bin
  LINK_DEPENDS ${molvw32_res})
target_link_options(molv_gui_tests PRIVATE -mconsole ${molvw32_res})
# zlib reads and writes the screenshots.
target_link_libraries(molv_gui_tests PRIVATE molv_win32 molv_gtest_pic ${molv_wine_imports} -lz)
target_compile_definitions(molv_gui_tests PRIVATE MOLV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The graph window's exports are checked against the graph-file tool's.
if(TARGET kpxtool)
  target_compile_definitions(molv_gui_tests PRIVATE MOLV_KPXTOOL="$<TARGET_FILE:kpxtool>")
  add_dependencies(molv_gui_tests kpxtool)
endif()

# A test program that drives the interactive program (its resources linked
# in, molvw32.exe beside it) from test threads of its own.
function(molv_gui_driver_tests target)
  add_executable(${target} ${ARGN})
  molv_winelib_target(${target})
  add_dependencies(${target} molvw32_resources molvw32_wine)
  set_target_properties(${target} PROPERTIES SUFFIX .exe RUNTIME_OUTPUT_DIRECTORY ${MOLV_WINE_DIR}/bin
    LINK_DEPENDS ${molvw32_res})
  target_link_options(${target} PRIVATE -mconsole ${molvw32_res})
  target_link_libraries(${target} PRIVATE molv_win32 molv_gtest_pic ${molv_wine_imports})
  target_compile_definitions(${target} PRIVATE MOLV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# Interactive mode: the program's own start-up on the main thread, driven by
# the tests from a second thread. interactive_test.cpp holds main and the
# first tests; the other files' tests run after its own. The start-up tests
# are a program of their own.
file(GLOB gui_interactive_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/gui/interactive/*_test.cpp)
list(FILTER gui_interactive_srcs EXCLUDE REGEX "/(startup|interactive)_test\\.cpp$")
molv_gui_driver_tests(molv_gui_interactive_tests ${CMAKE_SOURCE_DIR}/tests/gui/interactive/interactive_test.cpp
                      ${gui_interactive_srcs} ${CMAKE_SOURCE_DIR}/tests/gui/screenshot.cpp)
# zlib reads and writes the screenshots.
target_link_libraries(molv_gui_interactive_tests PRIVATE -lz)

# Start-up as a user starts the program: molvw32.exe in a process of its own,
# read from outside.
add_executable(molv_gui_startup_tests ${CMAKE_SOURCE_DIR}/tests/gui/interactive/startup_test.cpp)
molv_winelib_target(molv_gui_startup_tests)
add_dependencies(molv_gui_startup_tests molvw32_wine)
set_target_properties(molv_gui_startup_tests PROPERTIES SUFFIX .exe RUNTIME_OUTPUT_DIRECTORY ${MOLV_WINE_DIR}/bin)
target_link_options(molv_gui_startup_tests PRIVATE -mconsole)
target_link_libraries(molv_gui_startup_tests PRIVATE molv_win32 molv_gtest_pic ${molv_wine_imports})

# The wizards in interactive mode, driven the same way.
molv_gui_driver_tests(molv_gui_wizards_tests ${CMAKE_SOURCE_DIR}/tests/gui/wizards/wizards_test.cpp
                      ${CMAKE_SOURCE_DIR}/tests/gui/wizards/systemwizards_test.cpp
                      ${CMAKE_SOURCE_DIR}/tests/gui/wizards/datawizards_test.cpp)

# The regression and time-series model wizards, in a session of their own.
molv_gui_driver_tests(molv_gui_modelwizards_tests ${CMAKE_SOURCE_DIR}/tests/gui/wizards/modelwizards_test.cpp)

# Every dialog of the interactive program opened and its labels measured.
molv_gui_driver_tests(molv_gui_labels_tests ${CMAKE_SOURCE_DIR}/tests/gui/labels/labels_test.cpp)

# ---- Tests under Xvfb and Wine (label gui) -------------------------------------
# One session per run: the fixture starts Xvfb, the prefix and a persistent
# wineserver, and its cleanup ends them.
option(MOLV_GUI_TESTS "Run the gui tests (Xvfb and Wine) with CTest" ON)
find_program(MOLV_XVFB Xvfb)
if(NOT MOLV_GUI_TESTS OR NOT MOLV_XVFB)
  return()
endif()
set(gui_session sh ${CMAKE_SOURCE_DIR}/tests/gui/session.sh)
add_test(NAME gui.session_start COMMAND ${gui_session} start ${MOLV_WINE_DIR})
add_test(NAME gui.session_stop COMMAND ${gui_session} stop ${MOLV_WINE_DIR})
set_tests_properties(gui.session_start PROPERTIES FIXTURES_SETUP gui_session LABELS gui TIMEOUT 300)
set_tests_properties(gui.session_stop PROPERTIES FIXTURES_CLEANUP gui_session LABELS gui)
# The framework's tests and the screenshots need the session to themselves
# (RUN_SERIAL): a program of another test that opens its frame meanwhile
# covers the pointer and takes the activation, so that tips do not show and
# captions and focus marks are drawn inactive.
add_test(NAME gui.framework COMMAND ${gui_session} run ${MOLV_WINE_DIR} $<TARGET_FILE:molv_gui_tests>
         --gtest_filter=-Screenshot.* WORKING_DIRECTORY ${MOLV_WINE_DIR})
add_test(NAME gui.screenshots COMMAND ${gui_session} run ${MOLV_WINE_DIR} $<TARGET_FILE:molv_gui_tests>
         --gtest_filter=Screenshot.* WORKING_DIRECTORY ${MOLV_WINE_DIR})
set_tests_properties(gui.framework gui.screenshots PROPERTIES FIXTURES_REQUIRED gui_session LABELS gui TIMEOUT 120
                     RUN_SERIAL ON)
# Some eighty seconds on a quiet machine, three times that on a busy one.
set_tests_properties(gui.framework PROPERTIES TIMEOUT 400)

add_test(NAME gui.interactive COMMAND ${gui_session} run ${MOLV_WINE_DIR} $<TARGET_FILE:molv_gui_interactive_tests>
         WORKING_DIRECTORY ${MOLV_WINE_DIR})
set_tests_properties(gui.interactive PROPERTIES FIXTURES_REQUIRED gui_session LABELS gui TIMEOUT 240 RUN_SERIAL ON)
add_test(NAME gui.startup COMMAND ${gui_session} run ${MOLV_WINE_DIR} $<TARGET_FILE:molv_gui_startup_tests>
         WORKING_DIRECTORY ${MOLV_WINE_DIR})
# Alone in the session: the test finds the program's frame among its windows.
set_tests_properties(gui.startup PROPERTIES FIXTURES_REQUIRED gui_session LABELS gui TIMEOUT 120 RUN_SERIAL ON)

add_test(NAME gui.wizards COMMAND ${gui_session} run ${MOLV_WINE_DIR} $<TARGET_FILE:molv_gui_wizards_tests>
         WORKING_DIRECTORY ${MOLV_WINE_DIR})
set_tests_properties(gui.wizards PROPERTIES FIXTURES_REQUIRED gui_session LABELS gui TIMEOUT 240 RUN_SERIAL ON)
add_test(NAME gui.modelwizards COMMAND ${gui_session} run ${MOLV_WINE_DIR} $<TARGET_FILE:molv_gui_modelwizards_tests>
         WORKING_DIRECTORY ${MOLV_WINE_DIR})
set_tests_properties(gui.modelwizards PROPERTIES FIXTURES_REQUIRED gui_session LABELS gui TIMEOUT 240 RUN_SERIAL ON)
add_test(NAME gui.labels COMMAND ${gui_session} run ${MOLV_WINE_DIR} $<TARGET_FILE:molv_gui_labels_tests>
         WORKING_DIRECTORY ${MOLV_WINE_DIR})
set_tests_properties(gui.labels PROPERTIES FIXTURES_REQUIRED gui_session LABELS gui TIMEOUT 240 RUN_SERIAL ON)

# The goldens that show no message box give the same output through the
# windowed program's /RUN.
set(molvw32_run ${MOLV_WINE_DIR}/bin/molvw32-run)
file(WRITE ${molvw32_run} "#!/bin/sh\nexec sh ${CMAKE_SOURCE_DIR}/tests/gui/session.sh run ${MOLV_WINE_DIR} ${MOLV_WINE_DIR}/bin/molvw32.exe \"$@\"\n")
file(CHMOD ${molvw32_run} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Each run starts Wine and a frame (about 0.4 s with the session's desktop
# kept open): every MOLV_GUI_GOLDEN_STRIDE-th of these goldens runs (1, the
# default: all of them; a larger stride shortens the gui stage).
set(MOLV_GUI_GOLDEN_STRIDE 1 CACHE STRING "Run every n-th eligible golden through the windowed /RUN")
file(GLOB programs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/programs/*.prg)
# What the headless program does with a finished graph (kept nowhere, no
# printer, no metafile) differs in the windowed program, which keeps each
# graph in a window, prints it and writes metafiles (the gui tests check it).
set(headless_only_goldens graph_kept_nowhere graph_save_types)
# EDIT opens series windows in the windowed program (its gui tests check them).
# `recognize` ends on an EDIT that the headless program does not have.
list(APPEND headless_only_goldens edit_headless recognize)
set(eligible 0)
foreach(prg ${programs})
  get_filename_component(stem ${prg} NAME_WE)
  get_filename_component(dir ${prg} DIRECTORY)
  if(EXISTS ${dir}/${stem}.answers OR EXISTS ${dir}/${stem}.stdin OR stem IN_LIST headless_only_goldens)
    continue()
  endif()
  # Which goldens run depends on their expected output: a change reconfigures.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dir}/${stem}.out)
  file(STRINGS ${dir}/${stem}.out boxes REGEX "^\\[(ALERT|YESNO|OKCANCEL|YESNOCANCEL|MENU|FILE)\\]")
  if(boxes)
    continue()
  endif()
  math(EXPR pick "${eligible} % ${MOLV_GUI_GOLDEN_STRIDE}")
  math(EXPR eligible "${eligible} + 1")
  if(NOT pick EQUAL 0)
    continue()
  endif()
  add_test(NAME gui.program.${stem}
           COMMAND ${CMAKE_COMMAND} -DMOLV=${molvw32_run} -DPRG=${prg}
                   -DWORK=${MOLV_WINE_DIR}/program-runs/${stem} -DRETRY_SILENT_START=ON
                   -P ${CMAKE_SOURCE_DIR}/tests/run_program.cmake)
  set_tests_properties(gui.program.${stem} PROPERTIES FIXTURES_REQUIRED gui_session LABELS gui)
endforeach()

# The data-file editor program under the session, its tests sharing one run.
include(${CMAKE_SOURCE_DIR}/cmake/molvdata-gui.cmake)
