# Checks that every build setting's value is one it knows, at configure
# time, each refusal naming the setting and what it takes.

# Removes what a build folder made to ship: both launchers, signed or not,
# every release ZIP, whatever its name, and SHA256SUMS.
function(dplaunch_remove_outputs)
  file(GLOB zips ${CMAKE_BINARY_DIR}/dplaunch-*-win32*.zip)
  file(REMOVE ${CMAKE_BINARY_DIR}/dplaunch.exe ${CMAKE_BINARY_DIR}/dplaunch-deploy.exe ${zips}
    ${CMAKE_BINARY_DIR}/SHA256SUMS ${CMAKE_BINARY_DIR}/unsigned/dplaunch.exe
    ${CMAKE_BINARY_DIR}/unsigned/dplaunch-deploy.exe)
endfunction()

# Refuses SETTINGS (a list of the variables refused, or "" where the fault
# lies outside them) with the texts given, joined as they stand (each read
# alone, so that a semicolon in one stays), on one line: CMake wraps no line
# that begins with a blank. The configure goes on, so that every refusal of
# the run is named, and stops at dplaunch_stop_if_refused. A refused value
# stays in the cache, so that every configure of the folder refuses it
# again, the one that a build starts included, until one is given a value
# that is taken: none builds with a default in its place. A folder whose
# settings are refused ships nothing: what it made before was made under
# other settings.
function(dplaunch_refuse settings)
  set(text "")
  math(EXPR last "${ARGC} - 1")
  foreach(index RANGE 1 ${last})
    string(APPEND text "${ARGV${index}}")
  endforeach()
  dplaunch_remove_outputs()
  set_property(GLOBAL APPEND PROPERTY DPLAUNCH_REFUSED "${settings}")
  message(SEND_ERROR " ${text}")
endfunction()

# Stops the configure where a setting was refused, before any use of it.
function(dplaunch_stop_if_refused)
  get_property(refused GLOBAL PROPERTY DPLAUNCH_REFUSED)
  get_property(any GLOBAL PROPERTY DPLAUNCH_REFUSED SET)
  if(any)
    list(REMOVE_DUPLICATES refused)
    list(REMOVE_ITEM refused "")
    if(refused STREQUAL "")
      message(FATAL_ERROR " The configure stopped on the refusal above; the folder builds "
        "nothing until a configure is taken")
    endif()
    list(JOIN refused ", " names)
    message(FATAL_ERROR " The configure stopped on the refusals above; the folder builds "
      "nothing until a configure is taken. The cache keeps what they refused (${names}): "
      "give each a value it takes, or -UNAME for its default")
  endif()
endfunction()

# VARIABLE holds one of CMake's own true or false words, in any case.
function(dplaunch_check_switch variable)
  string(TOUPPER "${${variable}}" word)
  if(NOT word MATCHES "^(ON|OFF|TRUE|FALSE|YES|NO|1|0)$")
    dplaunch_refuse(${variable} "${variable} is '${${variable}}'; it must be ON or OFF (or TRUE/FALSE, "
      "YES/NO, 1/0)")
  endif()
endfunction()

# VARIABLE is a whole number of at least 1, in decimal digits as the
# build's messages show it; leading zeros would read as another number
# to some readers, so they are refused with the number they lead.
function(dplaunch_check_count variable)
  set(value "${${variable}}")
  if(value MATCHES "^0+([1-9][0-9]*)$")
    dplaunch_refuse(${variable} "${variable} is '${value}'; write it without leading zeros, as "
      "${CMAKE_MATCH_1}")
  elseif(NOT value MATCHES "^[1-9][0-9]*$")
    dplaunch_refuse(${variable} "${variable} is '${value}'; it must be a whole number of at "
      "least 1")
  endif()
endfunction()

# Writes TEXT to PATH as it stands, with nothing expanded, and only when
# PATH does not hold it yet, so that what depends on PATH is made again only
# when TEXT changes. With CHANGED VARIABLE, VARIABLE says whether it did.
function(dplaunch_write_if_changed path text)
  cmake_parse_arguments(PARSE_ARGV 2 write "" "CHANGED" "")
  set(changed TRUE)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if("${old}" STREQUAL "${text}")
      set(changed FALSE)
    endif()
  endif()
  if(changed)
    file(WRITE "${path}" "${text}")
  endif()
  if(write_CHANGED)
    set(${write_CHANGED} ${changed} PARENT_SCOPE)
  endif()
endfunction()
