# Signing writes the program name again with Python's asn1crypto and
# cryptography. The first python3 on the PATH (a pyenv one, say) may lack
# them where Debian's python3 has them, so each candidate is asked in turn.

# dplaunch_find_signing_python(PYTHON REASON CANDIDATE...): PYTHON is the
# first CANDIDATE that has both modules; where none has them, PYTHON is
# empty and REASON the refusal, naming each one tried.
function(dplaunch_find_signing_python out_python out_reason)
  set(tried "")
  foreach(candidate IN LISTS ARGN)
    if(candidate STREQUAL "" OR candidate IN_LIST tried)
      continue()
    endif()
    execute_process(COMMAND ${candidate} -c "import asn1crypto, cryptography"
      RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
      set(${out_python} "${candidate}" PARENT_SCOPE)
      set(${out_reason} "" PARENT_SCOPE)
      return()
    endif()
    list(APPEND tried "${candidate}")
  endforeach()
  list(JOIN tried ", " named)
  set(${out_python} "" PARENT_SCOPE)
  set(${out_reason} "Signing needs Python's asn1crypto and cryptography, which no Python tried \
has (${named}): install Debian's python3-asn1crypto and python3-cryptography, or set \
Python3_EXECUTABLE to a Python that has them" PARENT_SCOPE)
endfunction()
