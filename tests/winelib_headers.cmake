# Every header of the Win32 code compiles on its own after the Win32 wrapper,
# and the portable headers it reaches still compile after windows.h (whose
# macros, such as CONST, must be gone): -DCXX=wineg++ -DSRC=source tree -DWORK=scratch.
file(GLOB headers RELATIVE ${SRC} ${SRC}/framework/win32/*.h ${SRC}/app/win32/*.h)
list(APPEND headers core/lang/opcodes.h core/program/progcodes.h core/base/errors.h)
file(MAKE_DIRECTORY ${WORK})
set(problems "")
foreach(h ${headers})
  string(MAKE_C_IDENTIFIER ${h} id)
  file(WRITE ${WORK}/${id}.cpp "#include \"framework/win32/winapi.h\"\n#include \"${h}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -c -o ${WORK}/${id}.o -I${SRC} ${WORK}/${id}.cpp
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(APPEND problems "${h}:\n${err}")
  endif()
endforeach()
if(problems)
  string(REPLACE ";" "\n" txt "${problems}")
  message(FATAL_ERROR "headers that do not compile after the Win32 wrapper:\n${txt}")
endif()
