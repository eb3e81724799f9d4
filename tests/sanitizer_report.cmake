# Fails the test when a sanitizer reported on standard error (a leak or a
# fault found in a program that was meant to exit 1 anyway).
function(fail_on_sanitizer_report err)
  if(err MATCHES "(Address|Leak|UndefinedBehavior)Sanitizer|runtime error:")
    message(FATAL_ERROR "sanitizer report:\n${err}")
  endif()
endfunction()
