# Fails when FILE is LIMIT bytes or larger, saying REASON (the runtime's by
# default); prints the size either way.
file(SIZE "${FILE}" size)
get_filename_component(name "${FILE}" NAME)
if(size GREATER_EQUAL LIMIT)
  if(NOT REASON)
    set(REASON "a runtime must stay below ${LIMIT} bytes or the package appended to it cannot be found")
  endif()
  message(FATAL_ERROR "${name} is ${size} bytes; ${REASON}")
endif()
message(STATUS "${name}: ${size} bytes (limit ${LIMIT})")
