# Every header of the Win32 code compiles on its own after the Win32 wrapper,
# and the portable headers it reaches still compile after windows.h (whose
# macros, such as CONST, must be gone): -DCXX=wineg++ -DSRC=source tree -DWORK=scratch.
# The compiles run side by side: one by one they were the longest test.
file(GLOB headers RELATIVE ${SRC} ${SRC}/framework/win32/*.h ${SRC}/app/win32/*.h)
list(APPEND headers core/lang/opcodes.h core/program/progcodes.h core/base/errors.h)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ids "")
foreach(h ${headers})
  string(MAKE_C_IDENTIFIER ${h} id)
  file(WRITE ${WORK}/${id}.cpp "#include \"framework/win32/winapi.h\"\n#include \"${h}\"\n")
  file(APPEND ${WORK}/ids.txt "${id}\n")
  set(header_of_${id} ${h})
endforeach()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
# Each compile leaves <id>.err holding its messages and, when it failed, <id>.failed.
execute_process(
  COMMAND xargs -P ${cores} -I{} sh -c "'${CXX}' -std=c++20 -c -o '${WORK}/{}.o' '-I${SRC}' '${WORK}/{}.cpp' 2> '${WORK}/{}.err' || : > '${WORK}/{}.failed'"
  INPUT_FILE ${WORK}/ids.txt
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the header compiles could not be started (${rc})")
endif()
file(GLOB failed RELATIVE ${WORK} ${WORK}/*.failed)
set(problems "")
foreach(f ${failed})
  string(REGEX REPLACE "\\.failed$" "" id ${f})
  file(READ ${WORK}/${id}.err err)
  list(APPEND problems "${header_of_${id}}:\n${err}")
endforeach()
if(problems)
  string(REPLACE ";" "\n" txt "${problems}")
  message(FATAL_ERROR "headers that do not compile after the Win32 wrapper:\n${txt}")
endif()
