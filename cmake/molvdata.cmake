# The data-file editor program on winelib: dataeditor/win32 on the windowed
# program's framework, its own resources, ${MOLV_WINE_DIR}/bin/molvdata.exe
# beside molvw32.exe. Included by winelib.cmake once molv_win32 is there.
set(molvdata_res ${CMAKE_CURRENT_BINARY_DIR}/winelib/molvdata.res)
add_custom_command(OUTPUT ${molvdata_res}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/winelib
  COMMAND ${MOLV_WRC} -I${MOLV_WINE_INCLUDE} -o ${molvdata_res} ${CMAKE_SOURCE_DIR}/resources/molvdata.rc
  DEPENDS ${molvw32_res_inputs}
  COMMENT "Compiling the data-file editor's resources")
add_custom_target(molvdata_resources DEPENDS ${molvdata_res})

file(GLOB molvdata_win32_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dataeditor/win32/*.cpp)
list(REMOVE_ITEM molvdata_win32_srcs ${CMAKE_SOURCE_DIR}/dataeditor/win32/datamain.cpp)
add_library(molvdata_win32 STATIC ${molvdata_win32_srcs})
molv_winelib_target(molvdata_win32)
target_link_libraries(molvdata_win32 PUBLIC molv_win32 dataeditor)

add_executable(molvdata_wine ${CMAKE_SOURCE_DIR}/dataeditor/win32/datamain.cpp)
molv_winelib_target(molvdata_wine)
add_dependencies(molvdata_wine molvdata_resources)
set_target_properties(molvdata_wine PROPERTIES OUTPUT_NAME molvdata SUFFIX .exe
  RUNTIME_OUTPUT_DIRECTORY ${MOLV_WINE_DIR}/bin LINK_DEPENDS ${molvdata_res})
target_link_options(molvdata_wine PRIVATE -mwindows ${molvdata_res})
target_link_libraries(molvdata_wine PRIVATE molvdata_win32 molv_win32 ${molv_wine_imports})

# Opening a large data file in the window against DEDIT and CATALOG headless,
# run by hand under the gui session.
if(MOLV_BENCH)
  add_executable(molv_molvdata_bench ${CMAKE_SOURCE_DIR}/bench/molvdata_winelib.cpp)
  molv_winelib_target(molv_molvdata_bench)
  add_dependencies(molv_molvdata_bench molvdata_resources)
  set_target_properties(molv_molvdata_bench PROPERTIES SUFFIX .exe RUNTIME_OUTPUT_DIRECTORY ${MOLV_WINE_DIR}/bin
    LINK_DEPENDS ${molvdata_res})
  target_link_options(molv_molvdata_bench PRIVATE -mconsole ${molvdata_res})
  target_link_libraries(molv_molvdata_bench PRIVATE molvdata_win32 molv_win32 ${molv_wine_imports})
endif()
