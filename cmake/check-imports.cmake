# Fails when a program imports a function that is not on the list of those
# the oldest supported Windows has. A program whose import cannot be resolved
# does not start at all, so every new import is a decision: a function that
# Windows 95 lacks is looked up at run time (GetProcAddress) instead, and one
# that it has is added to the list with the reason.
# Run as: cmake -DOBJDUMP=<objdump> -DALLOWED=<list file> -DFILES=<a;b> -P check-imports.cmake
file(STRINGS ${ALLOWED} _allowed REGEX "^[^#].*:")
set(_unlisted)
foreach(_file ${FILES})
  execute_process(COMMAND ${OBJDUMP} -p ${_file} OUTPUT_VARIABLE _dump RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${_file}")
  endif()
  string(REPLACE "\n" ";" _lines "${_dump}")
  set(_dll)
  foreach(_line ${_lines})
    if(_line MATCHES "DLL Name: (.+)$")
      string(TOUPPER "${CMAKE_MATCH_1}" _dll)
    elseif(_dll AND _line MATCHES "^\t[0-9a-f]+\t +[0-9]+ +([A-Za-z_][A-Za-z0-9_]*)$")
      set(_import "${_dll}:${CMAKE_MATCH_1}")
      list(FIND _allowed "${_import}" _at)
      if(_at EQUAL -1)
        get_filename_component(_name ${_file} NAME)
        list(APPEND _unlisted "${_name} imports ${_import}")
      endif()
    elseif(_line MATCHES "^[^\t ]")
      set(_dll)  # the import tables end where the next part of the dump starts
    endif()
  endforeach()
endforeach()
if(_unlisted)
  list(JOIN _unlisted "\n  " _text)
  message(FATAL_ERROR "Imports not on ${ALLOWED}:\n  ${_text}")
endif()
