# compile_fail_tests(PREFIX SOURCE MISTAKE...): SOURCE with each mistake's macro defined must fail
# with that mistake's own diagnostic, and each test first compiles SOURCE as it is, which must
# succeed: a file that fails already, or with the wrong diagnostic, fails the test. A mistake is
# "TestName|MACRO|diagnostic regular expression". No source lines are shown, so that a diagnostic
# is matched only where the compiler says it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(NO_SOURCE_LINES -fno-caret-diagnostics)
else()
  set(NO_SOURCE_LINES -fno-diagnostics-show-caret)
endif()
function(compile_fail_tests prefix source)
  set(compile ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only ${NO_SOURCE_LINES}
    -I${CMAKE_SOURCE_DIR}/src ${source})
  foreach(mistake IN LISTS ARGN)
    string(REPLACE "|" ";" parts "${mistake}")
    list(GET parts 0 name)
    list(GET parts 1 macro)
    list(GET parts 2 diagnostic)
    add_test(NAME ${prefix}.${name} COMMAND ${CMAKE_COMMAND} "-DCOMPILE=${compile}"
      -DMACRO=${macro} "-DDIAGNOSTIC=${diagnostic}" -P ${CMAKE_SOURCE_DIR}/tests/CompileFail.cmake)
  endforeach()
endfunction()
