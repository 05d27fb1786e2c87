# One compile-fail test: cmake -DCOMPILE=<command> -DMACRO=<macro> -DDIAGNOSTIC=<regex> -P this.
# The command must succeed as it is and fail with -D<macro>, saying what matches the regex.
execute_process(COMMAND ${COMPILE} RESULT_VARIABLE status OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the file without the mistake does not compile:\n${output}")
endif()
execute_process(COMMAND ${COMPILE} -D${MACRO} RESULT_VARIABLE status OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "the file with ${MACRO} compiles: the mistake is not caught")
endif()
if(NOT output MATCHES "${DIAGNOSTIC}")
  message(FATAL_ERROR "the file with ${MACRO} fails, but without \"${DIAGNOSTIC}\":\n${output}")
endif()
