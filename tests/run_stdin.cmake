# Runs molvw32 with a file on standard input: -DMOLV=program -DINPUT=file -DEXPECTED=file.
execute_process(COMMAND ${MOLV} INPUT_FILE ${INPUT} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "standard output differs:\n--- expected\n${expected}\n--- got\n${out}\n--- stderr\n${err}")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}")
endif()
