# Runs one benchmark workload at a small size: -DMOLV=program -DPRG=file.prg
# -DWORK=scratch folder, or -DLINES=n in place of PRG for the compile workload
# (n COMPUTE lines in a DO loop run once; with -DTYPED=1 typed on standard
# input). The run must end cleanly.
set(size 50)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(DEFINED LINES)
  set(stem compile)
  set(text "COMPUTE S = 0.0\nDO I=1,1\n")
  foreach(k RANGE 1 ${LINES})
    string(APPEND text " COMPUTE S = S + ${k}*0.5\n")
  endforeach()
  string(APPEND text "END DO\nDISPLAY S\n")
else()
  get_filename_component(stem ${PRG} NAME_WLE)
  file(READ ${PRG} text)
  string(REGEX REPLACE "COMPUTE \\[INTEGER\\] N = [0-9]+" "COMPUTE [INTEGER] N = ${size}" text "${text}")
  # A workload's data files come from its setup script (workload.setup.py; a
  # base program shares its workload's).
  get_filename_component(dir ${PRG} DIRECTORY)
  string(REGEX REPLACE "\\.base$" "" workload ${stem})
  if(EXISTS ${dir}/${workload}.setup.py)
    execute_process(COMMAND python3 ${dir}/${workload}.setup.py ${size} WORKING_DIRECTORY ${WORK}
                    RESULT_VARIABLE setup_rc ERROR_VARIABLE setup_err)
    if(NOT setup_rc STREQUAL 0)
      message(FATAL_ERROR "${workload}.setup.py failed (${setup_rc}): ${setup_err}")
    endif()
  endif()
endif()
file(WRITE ${WORK}/${stem}.prg "${text}")
if(TYPED)
  execute_process(COMMAND ${MOLV} WORKING_DIRECTORY ${WORK} INPUT_FILE ${WORK}/${stem}.prg
                  RESULT_VARIABLE rc OUTPUT_FILE ${WORK}/${stem}.OUT ERROR_VARIABLE err TIMEOUT 120)
else()
  # An ODBC workload's setup writes its odbc.ini into the scratch folder.
  # (The SQLite ODBC driver's own leaks are passed over.)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ODBCINI=${WORK}/odbc.ini ODBCSYSINI=${WORK}
                          LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/programs/stdin/odbc.files/lsan.supp:fast_unwind_on_malloc=0:malloc_context_size=8
                          ${MOLV} /RUN ${stem}.prg WORKING_DIRECTORY ${WORK} INPUT_FILE /dev/null
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/sanitizer_report.cmake)
fail_on_sanitizer_report("${err}")
if(NOT rc STREQUAL 0)
  message(FATAL_ERROR "exit status ${rc}\nstderr:\n${err}")
endif()
file(STRINGS ${WORK}/${stem}.OUT errors REGEX "^## ")
# A workload's line "* EXPECTED MESSAGE text" accepts the warning "## text".
if(DEFINED PRG)
  file(STRINGS ${PRG} expected REGEX "^\\* EXPECTED MESSAGE ")
  foreach(line ${expected})
    string(REPLACE "* EXPECTED MESSAGE " "## " line "${line}")
    list(REMOVE_ITEM errors "${line}")
  endforeach()
endif()
if(errors)
  message(FATAL_ERROR "${stem} reported: ${errors}")
endif()
