# Fails when a source file includes a header from a layer above its own, or
# lies outside the folders of its library.
#
# Within each library the folders are listed lowest first: a file may include
# headers of its own folder and of the folders before it; "." stands for the
# files at the top of the library (its registration), which sit above every
# folder. The libraries stack the same way: core, then numerics, then
# instructions, then the data readers and the estimators side by side (neither
# includes the other; the later subsystem folders may include any of these).
# timeseries/ sits above them all, and graphics/ above it.
set(core_layers base calendar io report workspace lang program)
set(numerics_layers format linalg special signal random regression stats optim timeseries)
set(instructions_layers shared functions equations environment series programming)
set(dataio_layers engine native formats outside editing instructions .)
set(estimation_layers results linear nonlinear systems limited panel tests .)
# Time-series models sit above both the data readers and the estimators.
set(timeseries_layers spectral decomposition statespace arima smoothing garch neural x11 var forecast .)
# Graphs: styles and fonts, the file format, the recorder, the composition engine,
# the players, the graph instructions.
set(graphics_layers style format record compose play instructions .)
# The window framework: portable models, then the Win32 code on them.
set(framework_layers model win32)
# The wizards: portable models, then their dialogs.
set(wizards_layers model win32)
# The data-file editor program: its file formats, the portable models of its
# menus, then its Win32 code.
set(dataeditor_layers formats model win32)
set(libraries core numerics instructions dataio estimation timeseries graphics framework wizards dataeditor)
set(library_ranks 0 1 2 3 3 4 5 6 7 8)

set(problems "")
foreach(lib_index RANGE 9)
  list(GET libraries ${lib_index} lib)
  list(GET library_ranks ${lib_index} lib_rank)
  file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/${lib}/*.cpp ${SRC}/${lib}/*.h)
  foreach(f ${files})
    string(REGEX MATCH "^${lib}/([a-z0-9_]+)/[^/]+$" inside "${f}")
    set(folder "${CMAKE_MATCH_1}")
    if(NOT inside AND f MATCHES "^${lib}/[^/]+$")
      set(inside TRUE)
      set(folder ".")
    endif()
    list(FIND ${lib}_layers "${folder}" rank)
    if(NOT inside OR rank EQUAL -1)
      string(REPLACE ";" " " known "${${lib}_layers}")
      list(APPEND problems "${f}: not in a folder of ${lib}/ (${known})")
      continue()
    endif()
    file(STRINGS ${SRC}/${f} includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX MATCH "^#include \"([a-z0-9_]+)/([a-z0-9_]+)/" hit "${line}")
      if(NOT hit)
        continue()
      endif()
      set(to_lib "${CMAKE_MATCH_1}")
      set(to_folder "${CMAKE_MATCH_2}")
      list(FIND libraries "${to_lib}" to_lib_index)
      if(to_lib_index EQUAL -1)
        continue()
      endif()
      list(GET library_ranks ${to_lib_index} to_lib_rank)
      if(NOT to_lib_index EQUAL lib_index AND NOT to_lib_rank LESS lib_rank)
        list(APPEND problems "${f}: ${line} (${to_lib}/ is not below ${lib}/)")
      elseif(to_lib_index EQUAL lib_index)
        list(FIND ${lib}_layers "${to_folder}" to_rank)
        if(to_rank GREATER rank)
          list(APPEND problems "${f}: ${line} (${lib}/${to_folder}/ sits above ${lib}/${folder}/)")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(problems)
  string(REPLACE ";" "\n  " txt "${problems}")
  message(FATAL_ERROR "layering broken:\n  ${txt}")
endif()
