# Prints where the bytes of a linked program come from, read from the GNU ld
# map file (-Wl,-Map=...): per library, and for the project's own code per
# source folder. Run after every link of the runtime, so that a change in size
# shows up with its cause.
#
#   cmake -DMAP=<map> -DFILE=<program> -DSOURCE_DIR=<tree> -DFOLDERS="a;b" -P map-summary.cmake
#
# Only input sections of sections that occupy the file count (.bss and debug
# sections do not); .reloc is made by the linker and counted whole; what is
# left of the file size is the headers and section alignment. Unless the
# headers and the map's sections add up exactly to the file's size, the
# figures are withheld with a warning: a summary must never fail the build,
# and must never be wrong.

cmake_minimum_required(VERSION 3.25)

function(_summary_warn text)
  message(WARNING "map-summary: ${text}; no size summary printed")
endfunction()

if(NOT EXISTS "${MAP}" OR NOT EXISTS "${FILE}")
  _summary_warn("missing map '${MAP}' or program '${FILE}'")
  return()
endif()
file(SIZE "${FILE}" _total)
get_filename_component(_name "${FILE}" NAME)

# Source basename -> folder, for the members of the project's own libraries.
foreach(_folder IN LISTS FOLDERS)
  file(GLOB_RECURSE _sources RELATIVE "${SOURCE_DIR}/${_folder}"
       "${SOURCE_DIR}/${_folder}/*.c" "${SOURCE_DIR}/${_folder}/*.cpp")
  foreach(_s IN LISTS _sources)
    get_filename_component(_b "${_s}" NAME)
    if(DEFINED _folder_of_${_b} AND NOT _folder_of_${_b} STREQUAL _folder)
      set(_folder_of_${_b} "(ambiguous)")
    else()
      set(_folder_of_${_b} "${_folder}")
    endif()
  endforeach()
endforeach()

set(_categories zlib bzip2 libstdc++ libgcc crt imports)
foreach(_f IN LISTS FOLDERS)
  list(APPEND _categories "own:${_f}")
endforeach()
list(APPEND _categories "own:(ambiguous)" "own:(other)" lto reloc linker other)
foreach(_c IN LISTS _categories)
  set(_bytes_${_c} 0)
endforeach()

# The category of an input section, from the file it comes from.
# (Each MATCHES stands alone: several in one if() overwrite each other's
# CMAKE_MATCH_n.)
function(_classify ref)
  set(_member "")
  if(ref MATCHES "(^|/)libkestrel_[a-z0-9_]+\\.a\\(([^)]+)\\.obj\\)$")
    set(_member "${CMAKE_MATCH_2}")
  elseif(ref MATCHES "CMakeFiles/[^/]+\\.dir/.*/([^/]+)\\.obj$")
    set(_member "${CMAKE_MATCH_1}")
  endif()

  if(ref MATCHES "(^|/)libz\\.a\\(" OR ref MATCHES "(^|/)libkestrel_zlib[a-z_]*\\.a\\(")
    set(_cat zlib)
  elseif(NOT _member STREQUAL "" AND DEFINED _folder_of_${_member})
    # CMake names an object <source name>.obj.
    set(_cat "own:${_folder_of_${_member}}")
  elseif(ref MATCHES "(^|/)libkestrel_bzip2\\.a\\(")
    set(_cat bzip2)
  elseif(NOT _member STREQUAL "")
    set(_cat "own:(other)")
  elseif(ref MATCHES "CMakeFiles/[^/]+\\.dir/([^/]+)/[^ ]*\\.res$")
    # Compiled resources: the folder of the .rc file.
    set(_cat "own:${CMAKE_MATCH_1}")
    if(NOT DEFINED _bytes_${_cat})
      set(_cat "own:(other)")
    endif()
  elseif(ref MATCHES "(^|/)lib(stdc|supc)\\+\\+\\.a\\(")
    set(_cat libstdc++)
  elseif(ref MATCHES "(^|/)libgcc(_eh|_s)?\\.a\\(")
    set(_cat libgcc)
  elseif(ref MATCHES "(^|/)(crt2|dllcrt2|crtbegin|crtend)\\.o$"
         OR ref MATCHES "(^|/)lib(mingw32|mingwex|moldname|pthread|winpthread)\\.a\\("
         OR ref MATCHES "\\.a\\(lib(32|64)_[^)]*\\)$")
    # The last rule: code members of the CRT's own libraries (libmsvcrt.a
    # holds both these and import stubs).
    set(_cat crt)
  elseif(ref MATCHES "\\.a\\([^)]*(s[0-9]+|h|t)\\.o\\)$")
    # Members made by dlltool for an import library: head, tail and one
    # jump-and-table stub per imported function.
    set(_cat imports)
  elseif(ref MATCHES "^(LONG|SHORT|BYTE|QUAD|linker stubs|dll stuff)")
    set(_cat linker)
  elseif(ref MATCHES "\\.ltrans[0-9]*\\.ltrans\\.o$")
    # Link-time optimisation merges the objects: no folder can be told.
    set(_cat lto)
  else()
    set(_cat other)
  endif()
  set(_cat "${_cat}" PARENT_SCOPE)
endfunction()

# One list element per line. Brackets and semicolons (as in "[!provide]")
# would merge or split elements of a CMake list, and no figure depends on them.
file(READ "${MAP}" _text)
string(REGEX REPLACE "[][;\r]" "_" _text "${_text}")
string(REPLACE "\n" ";" _lines "${_text}")
set(_in_layout FALSE)
set(_section "")
set(_counted FALSE)
set(_pending "")
set(_out_sum 0)
set(_parsed 0)
foreach(_line IN LISTS _lines)
  if(NOT _in_layout)
    if(_line STREQUAL "Linker script and memory map")
      set(_in_layout TRUE)
    endif()
    continue()
  endif()
  if(_line MATCHES "^ +0x([0-9a-fA-F]+) +__file_alignment__ = ")
    math(EXPR _file_alignment "0x${CMAKE_MATCH_1}")
    continue()
  elseif(_line MATCHES "^ +0x([0-9a-fA-F]+) +\\. = SIZEOF_HEADERS")
    math(EXPR _size_of_headers "0x${CMAKE_MATCH_1}")
    continue()
  endif()
  if(_line MATCHES "^(\\.[^ ]+)( +0x([0-9a-fA-F]+) +0x([0-9a-fA-F]+))?")
    # An output section of the program.
    set(_section "${CMAKE_MATCH_1}")
    set(_size_hex "${CMAKE_MATCH_4}")
    set(_pending "")
    set(_counted FALSE)
    if(NOT _size_hex STREQUAL "" AND NOT _section MATCHES "^\\.(bss|z?debug|stab)")
      math(EXPR _size "0x${_size_hex}")
      if(_size GREATER 0)
        math(EXPR _out_sum "${_out_sum} + ${_size}")
        if(_section STREQUAL ".reloc")
          math(EXPR _bytes_reloc "${_bytes_reloc} + ${_size}")
        else()
          set(_counted TRUE)
        endif()
      endif()
    endif()
    continue()
  endif()
  if(NOT _counted)
    continue()
  endif()
  set(_ref "")
  if(_line MATCHES "^ ([^ ]+) +0x([0-9a-fA-F]+) +0x([0-9a-fA-F]+) ?(.*)$")
    # An input section on one line.
    set(_in "${CMAKE_MATCH_1}")
    set(_size_hex "${CMAKE_MATCH_3}")
    set(_ref "${CMAKE_MATCH_4}")
  elseif(_line MATCHES "^ ([^ *][^ ]*)$")
    # A long input section name; address, size and file follow on the next line.
    set(_pending "${CMAKE_MATCH_1}")
    continue()
  elseif(_line MATCHES "^ +0x([0-9a-fA-F]+) +0x([0-9a-fA-F]+) ?(.*)$")
    # The rest of a long-named input section, or data the linker script
    # itself places (LONG 0x0 and the like).
    set(_in "${_pending}")
    set(_size_hex "${CMAKE_MATCH_2}")
    set(_ref "${CMAKE_MATCH_3}")
  else()
    continue()
  endif()
  set(_pending "")
  if(_in STREQUAL "*fill*" OR _ref STREQUAL "")
    continue()  # padding: part of "headers and alignment"
  endif()
  math(EXPR _size "0x${_size_hex}")
  _classify("${_ref}")
  math(EXPR _bytes_${_cat} "${_bytes_${_cat}} + ${_size}")
  math(EXPR _parsed "${_parsed} + 1")
endforeach()

if(_parsed EQUAL 0)
  _summary_warn("no input sections found in ${MAP}")
  return()
endif()
# The file is its headers followed by the sections it stores, each padded to
# the file alignment; the map gives each output section's padded size.
if(NOT DEFINED _file_alignment OR NOT DEFINED _size_of_headers)
  _summary_warn("no header size or file alignment in ${MAP}")
  return()
endif()
math(EXPR _headers "(${_size_of_headers} + ${_file_alignment} - 1) / ${_file_alignment} * ${_file_alignment}")
math(EXPR _expected "${_headers} + ${_out_sum}")
if(NOT _expected EQUAL _total)
  _summary_warn("the map accounts for ${_expected} bytes, ${_name} has ${_total}")
  return()
endif()
set(_known 0)
foreach(_c IN LISTS _categories)
  math(EXPR _known "${_known} + ${_bytes_${_c}}")
endforeach()
math(EXPR _alignment "${_total} - ${_known}")

set(_labels
  "zlib=zlib (inflate)"
  "bzip2=bzip2 (decoder)"
  "libstdc++=libstdc++"
  "libgcc=libgcc"
  "crt=mingw-w64 CRT"
  "imports=Windows import stubs")
foreach(_f IN LISTS FOLDERS)
  list(APPEND _labels "own:${_f}=${_f}/")
endforeach()
list(APPEND _labels
  "own:(ambiguous)=own code, name in several folders"
  "own:(other)=own code, folder unknown"
  "lto=link-time optimised code"
  "reloc=base relocations (.reloc)"
  "linker=linker-made data"
  "other=other"
  "alignment=headers and alignment")
set(_bytes_alignment ${_alignment})

# One row: the label, then the figure right-aligned.
function(_summary_row label value)
  string(LENGTH "${label}${value}" _len)
  set(_spaces "")
  if(_len LESS 42)
    math(EXPR _pad "42 - ${_len}")
    string(REPEAT " " ${_pad} _spaces)
  endif()
  message(STATUS "  ${label}${_spaces}${value}")
endfunction()

message(STATUS "${_name} by origin (bytes):")
foreach(_entry IN LISTS _labels)
  string(FIND "${_entry}" "=" _eq)
  string(SUBSTRING "${_entry}" 0 ${_eq} _c)
  math(EXPR _eq "${_eq} + 1")
  string(SUBSTRING "${_entry}" ${_eq} -1 _label)
  # Empty catch-all rows would only be noise.
  if(_bytes_${_c} EQUAL 0 AND _c MATCHES "^(own:\\(|lto|linker|other)")
    continue()
  endif()
  _summary_row("${_label}" ${_bytes_${_c}})
endforeach()
_summary_row("total" ${_total})
