# compile_fail_tests(PREFIX CORRECT SOURCE MISTAKE...): SOURCE as it is must compile (the test
# PREFIX.CORRECT), and with each mistake's macro defined must fail with that mistake's own
# diagnostic, so that an error elsewhere in the file fails the test. A mistake is
# "TestName|MACRO|diagnostic regular expression". No source lines are shown, so that a diagnostic
# is matched only where the compiler says it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(NO_SOURCE_LINES -fno-caret-diagnostics)
else()
  set(NO_SOURCE_LINES -fno-diagnostics-show-caret)
endif()
function(compile_fail_tests prefix correct source)
  set(compile ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only ${NO_SOURCE_LINES}
    -I${CMAKE_SOURCE_DIR}/src ${source})
  add_test(NAME ${prefix}.${correct} COMMAND ${compile})
  foreach(mistake IN LISTS ARGN)
    string(REPLACE "|" ";" parts "${mistake}")
    list(GET parts 0 name)
    list(GET parts 1 macro)
    list(GET parts 2 diagnostic)
    add_test(NAME ${prefix}.${name} COMMAND ${compile} -D${macro})
    set_tests_properties(${prefix}.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${diagnostic}")
  endforeach()
endfunction()
