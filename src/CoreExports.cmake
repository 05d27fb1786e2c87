# Writes OUTPUT, the linker's dynamic list of the core's symbols that LIBRARY (the bundle's
# library) leaves undefined: the names in the core's namespace among NM's undefined dynamic ones.
execute_process(COMMAND ${NM} --dynamic --undefined-only --format=posix ${LIBRARY}
  OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot list the undefined symbols of ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listed}")
set(list "{\n")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " .*" "" name "${line}")
  if(name MATCHES "8veltrane")
    string(APPEND list "  \"${name}\";\n")
  endif()
endforeach()
string(APPEND list "};\n")
file(WRITE ${OUTPUT}.new "${list}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
