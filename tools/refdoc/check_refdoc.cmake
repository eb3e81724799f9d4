# The reference check catches what it is for: an instruction, an option or a
# parameter list without a description is named, a committed page that differs from the tables is
# reported, and so is a description of an option the instruction lacks or a
# function without an example.
# -DREFDOC=tool -DSRC=source tree -DWORK=scratch folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/pages)
file(GLOB pages ${SRC}/docs/reference/*.md)
file(COPY ${pages} DESTINATION ${WORK}/pages)

# LINREG's block left out.
file(READ ${SRC}/tools/refdoc/descriptions.txt text)
string(REGEX REPLACE "\\[1003 LINREG\\][^[]*" "" text "${text}")
file(WRITE ${WORK}/descriptions.txt "${text}")
execute_process(COMMAND ${REFDOC} --check ${WORK}/pages ${WORK}/descriptions.txt
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(rc EQUAL 0 OR NOT err MATCHES "no description of LINREG \\(code 1003\\)")
  message(FATAL_ERROR "a missing description was not reported (status ${rc}):\n${err}")
endif()

# A function's example left out.
file(READ ${SRC}/tools/refdoc/descriptions.txt text)
string(REGEX REPLACE "\\[fn %CDF\\][^[]*" "" text "${text}")
file(WRITE ${WORK}/descriptions.txt "${text}")
execute_process(COMMAND ${REFDOC} --check ${WORK}/pages ${WORK}/descriptions.txt
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(rc EQUAL 0 OR NOT err MATCHES "no description of the function %CDF: an example")
  message(FATAL_ERROR "a function without an example was not reported (status ${rc}):\n${err}")
endif()

# A page edited by hand.
file(APPEND ${WORK}/pages/reserved.md "| `%EXTRA` | REAL | | |\n")
execute_process(COMMAND ${REFDOC} --check ${WORK}/pages ${SRC}/tools/refdoc/descriptions.txt
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(rc EQUAL 0 OR NOT err MATCHES "reserved.md differs")
  message(FATAL_ERROR "an edited page was not reported (status ${rc}):\n${err}")
endif()

# An option told of that the instruction does not have (X11 has no ZZZ); the
# option DAY it stood for is then undescribed.
file(READ ${SRC}/tools/refdoc/descriptions.txt text)
string(REPLACE "option DAY:" "option ZZZ:" text "${text}")
file(WRITE ${WORK}/descriptions.txt "${text}")
execute_process(COMMAND ${REFDOC} --check ${SRC}/docs/reference ${WORK}/descriptions.txt
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(rc EQUAL 0 OR NOT err MATCHES "the description of X11 tells of the option ZZZ")
  message(FATAL_ERROR "an option the instruction lacks was not reported (status ${rc}):\n${err}")
endif()
if(NOT err MATCHES "no description of X11 \\(code 2201\\): the option DAY")
  message(FATAL_ERROR "an option without a description was not reported (status ${rc}):\n${err}")
endif()
