# The launchers' settings, each declared and checked before its first use,
# the texts they derive, and the clean-up of what a change of them makes
# stale.

include(${CMAKE_CURRENT_LIST_DIR}/SigningPython.cmake)
# The texts of the settings are checked and composed by the package's
# settings modules while configuring: a change to them configures again.
file(GLOB dplaunch_settings_modules ${PROJECT_SOURCE_DIR}/tools/dplaunch_tools/settings/*.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dplaunch_settings_modules})

# Each launcher's requestedExecutionLevel and its wait for a key, apart:
# a person double-clicks dplaunch.exe, which Windows then starts elevated
# and whose failure stays on screen; deployment tools start
# dplaunch-deploy.exe elevated already and must never be kept waiting.
set(dplaunch_levels asInvoker highestAvailable requireAdministrator)
set(dplaunch_waits never after-failure always)
set(DPLAUNCH_EXECUTION_LEVEL "requireAdministrator" CACHE STRING
  "dplaunch.exe's requestedExecutionLevel: requireAdministrator asks for elevation when it \
starts, as from Explorer; asInvoker runs it with its caller's rights")
set(DPLAUNCH_DEPLOY_EXECUTION_LEVEL "asInvoker" CACHE STRING
  "dplaunch-deploy.exe's requestedExecutionLevel")
set(DPLAUNCH_WAIT_FOR_KEY "after-failure" CACHE STRING
  "When dplaunch.exe waits for a key before its console window closes, in a visible window of \
its own alone: never, after-failure or always")
set(DPLAUNCH_DEPLOY_WAIT_FOR_KEY "never" CACHE STRING
  "When dplaunch-deploy.exe waits for a key, as DPLAUNCH_WAIT_FOR_KEY says for dplaunch.exe")
foreach(variable DPLAUNCH_EXECUTION_LEVEL DPLAUNCH_DEPLOY_EXECUTION_LEVEL)
  set_property(CACHE ${variable} PROPERTY STRINGS ${dplaunch_levels})
  dplaunch_check_choice(${variable} ${dplaunch_levels})
endforeach()
foreach(variable DPLAUNCH_WAIT_FOR_KEY DPLAUNCH_DEPLOY_WAIT_FOR_KEY)
  set_property(CACHE ${variable} PROPERTY STRINGS ${dplaunch_waits})
  dplaunch_check_choice(${variable} ${dplaunch_waits})
endforeach()

set(DPLAUNCH_EXIT_STATUS "zero" CACHE STRING
  "The launcher's exit status: zero always; tool: the tool's exit code; installer: 0, 3010 or \
1603 from the tool's code; else, for both, the code of the failure that kept it from running")
set_property(CACHE DPLAUNCH_EXIT_STATUS PROPERTY STRINGS zero tool installer)
dplaunch_check_choice(DPLAUNCH_EXIT_STATUS zero tool installer)

option(DPLAUNCH_FORWARD_ARGUMENTS
  "Pass the launcher's arguments on to the tool, after its bare name, as given" OFF)
dplaunch_check_switch(DPLAUNCH_FORWARD_ARGUMENTS)

set(DPLAUNCH_FILE_TEXT "latin1" CACHE STRING
  "What dplaunch.exe writes to files and pipes: latin1, a byte per UTF-16 unit, \"?\" beyond \
U+00FF; utf-8, every letter. A console gets UTF-16 either way")
set_property(CACHE DPLAUNCH_FILE_TEXT PROPERTY STRINGS latin1 utf-8)
dplaunch_check_choice(DPLAUNCH_FILE_TEXT latin1 utf-8)

# The files to ship. A release that the settings no longer describe is
# removed, whatever its name.
set(DPLAUNCH_EXE ${CMAKE_BINARY_DIR}/dplaunch.exe)
set(DPLAUNCH_DEPLOY_EXE ${CMAKE_BINARY_DIR}/dplaunch-deploy.exe)
set(DPLAUNCH_RELEASE_SUMS ${CMAKE_BINARY_DIR}/SHA256SUMS)

# The package author's names, for the version resource and the signature:
# what the elevation prompt and the file's properties show.
set(DPLAUNCH_PRODUCT_NAME "" CACHE STRING
  "ProductName and FileDescription, and the signature's program name (default: dplaunch)")
set(DPLAUNCH_COMPANY_NAME "" CACHE STRING "CompanyName, and the LegalCopyright holder")
set(DPLAUNCH_LEGAL_COPYRIGHT "" CACHE STRING
  "LegalCopyright (default: Copyright (c) DPLAUNCH_COMPANY_NAME, if given)")
set(DPLAUNCH_PRODUCT_URL "" CACHE STRING
  "The signature's URL, which Windows shows as the publisher's link: http:// or https://")
dplaunch_check_url(DPLAUNCH_PRODUCT_URL)
set(dplaunch_branding_dir ${CMAKE_BINARY_DIR}/branding)
# VALUE "FIELD", TEXT for each FIELD of the version resource's strings:
# TEXT as given, whatever it holds, or the configure fails naming VARIABLE.
# With DERIVED FIELD SETTING PREFIX, TEXT is FIELD made of PREFIX and
# VARIABLE's value, SETTING not being given.
function(dplaunch_rc_values out variable text)
  cmake_parse_arguments(PARSE_ARGV 3 rc "" "" "FIELDS;DERIVED")
  file(WRITE ${dplaunch_branding_dir}/${variable}.txt "${text}")
  execute_process(
    COMMAND ${DPLAUNCH_WITH_PYTHON_PACKAGE} ${Python3_EXECUTABLE} -m dplaunch_tools.settings.field_text
            ${variable}
            ${dplaunch_branding_dir}/${variable}.txt ${rc_DERIVED}
    OUTPUT_VARIABLE literal ERROR_VARIABLE reason RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    dplaunch_refuse(${variable} "${reason}")
  endif()
  set(values "${${out}}")
  foreach(field IN LISTS rc_FIELDS)
    string(APPEND values "      VALUE \"${field}\", ${literal}\n")
  endforeach()
  set(${out} "${values}" PARENT_SCOPE)
endfunction()
set(dplaunch_rc_branding "")
# Each configure writes the texts of the settings given anew, so none of a
# setting since cleared keeps its old value.
file(GLOB dplaunch_stale_texts ${dplaunch_branding_dir}/DPLAUNCH_*.txt)
if(dplaunch_stale_texts)
  file(REMOVE ${dplaunch_stale_texts})
endif()
if(NOT DPLAUNCH_COMPANY_NAME STREQUAL "")
  dplaunch_rc_values(dplaunch_rc_branding DPLAUNCH_COMPANY_NAME "${DPLAUNCH_COMPANY_NAME}"
    FIELDS CompanyName)
endif()
if(NOT DPLAUNCH_LEGAL_COPYRIGHT STREQUAL "")
  dplaunch_rc_values(dplaunch_rc_branding DPLAUNCH_LEGAL_COPYRIGHT "${DPLAUNCH_LEGAL_COPYRIGHT}"
    FIELDS LegalCopyright)
elseif(NOT DPLAUNCH_COMPANY_NAME STREQUAL "")
  dplaunch_rc_values(dplaunch_rc_branding DPLAUNCH_COMPANY_NAME
    "Copyright (c) ${DPLAUNCH_COMPANY_NAME}" FIELDS LegalCopyright
    DERIVED LegalCopyright DPLAUNCH_LEGAL_COPYRIGHT "Copyright (c) ")
else()
  dplaunch_rc_values(dplaunch_rc_branding DPLAUNCH_LEGAL_COPYRIGHT
    "Copyright (c) 2026 the dplaunch developers. MIT License." FIELDS LegalCopyright)
endif()
if(DPLAUNCH_PRODUCT_NAME STREQUAL "")
  set(dplaunch_signed_name dplaunch)
  string(APPEND dplaunch_rc_branding
    "      VALUE \"FileDescription\", \"dplaunch: starts the dpinst build that suits the running \
Windows\"\n      VALUE \"ProductName\", \"dplaunch\"\n")
else()
  set(dplaunch_signed_name "${DPLAUNCH_PRODUCT_NAME}")
  dplaunch_rc_values(dplaunch_rc_branding DPLAUNCH_PRODUCT_NAME "${DPLAUNCH_PRODUCT_NAME}"
    FIELDS FileDescription ProductName)
endif()
# The signature's texts reach the signing step in files, never through a
# shell or CMake's lists.
dplaunch_write_if_changed(${dplaunch_branding_dir}/signed-name.txt "${dplaunch_signed_name}")
dplaunch_write_if_changed(${dplaunch_branding_dir}/signed-url.txt "${DPLAUNCH_PRODUCT_URL}")

# The tool's two builds, as the package ships them: a file name, or a path
# below the launcher's folder. The launcher looks for each beside itself,
# then in the current directory, and starts it with its last part as the
# command line's first.
set(DPLAUNCH_TOOL_64 "dpinst64.exe" CACHE STRING
  "The 64-bit tool: a file name, or a path relative to the launcher's folder (x64\\DPInst.exe)")
set(DPLAUNCH_TOOL_86 "dpinst86.exe" CACHE STRING
  "The 32-bit tool: a file name, or a path relative to the launcher's folder (x86\\DPInst.exe)")
# dplaunch_check_tool(VARIABLE): sets VARIABLE_PATH to the path with "\"
# between its parts, VARIABLE_LITERAL to it as a wide string literal and
# VARIABLE_COMMAND_LITERAL to the command name so; refuses what Windows
# would not take below the launcher's folder.
function(dplaunch_check_tool variable)
  file(WRITE ${dplaunch_branding_dir}/${variable}.txt "${${variable}}")
  execute_process(
    COMMAND ${DPLAUNCH_WITH_PYTHON_PACKAGE} ${Python3_EXECUTABLE} -m dplaunch_tools.settings.tool_name
            ${variable}
            ${dplaunch_branding_dir}/${variable}.txt
    OUTPUT_VARIABLE lines ERROR_VARIABLE reason RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(STRIP "${reason}" reason)
    dplaunch_refuse(${variable} "${reason}")
    return()
  endif()
  string(REGEX MATCH "^([^\n]*)\n([^\n]*)\n([^\n]*)\n$" whole "${lines}")
  set(${variable}_PATH "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${variable}_LITERAL "${CMAKE_MATCH_2}" PARENT_SCOPE)
  set(${variable}_COMMAND_LITERAL "${CMAKE_MATCH_3}" PARENT_SCOPE)
endfunction()
dplaunch_check_tool(DPLAUNCH_TOOL_64)
dplaunch_check_tool(DPLAUNCH_TOOL_86)

# Authenticode signing with a PEM certificate and key or with a PKCS#12
# file. The password is read from the environment variable
# DPLAUNCH_SIGN_PASSWORD when the build runs: never cached, never on a
# command line.
set(DPLAUNCH_SIGN_CERT "" CACHE FILEPATH
  "PEM certificate (with its chain) to sign the launchers with; goes with DPLAUNCH_SIGN_KEY")
set(DPLAUNCH_SIGN_KEY "" CACHE FILEPATH "PEM private key of DPLAUNCH_SIGN_CERT")
set(DPLAUNCH_SIGN_PKCS12 "" CACHE FILEPATH
  "PKCS#12 file to sign the launchers with; its password in DPLAUNCH_SIGN_PASSWORD at build time")
set(DPLAUNCH_SIGN_TIMESTAMP_URL "" CACHE STRING
  "RFC 3161 time-stamping service for the signature: http:// or https://")
set(dplaunch_sign_files)
set(dplaunch_sign_credentials)
set(dplaunch_signing_python "")
if(DPLAUNCH_SIGN_PKCS12 AND (DPLAUNCH_SIGN_CERT OR DPLAUNCH_SIGN_KEY))
  dplaunch_refuse("DPLAUNCH_SIGN_PKCS12;DPLAUNCH_SIGN_CERT;DPLAUNCH_SIGN_KEY"
    "Sign with DPLAUNCH_SIGN_PKCS12 or with DPLAUNCH_SIGN_CERT and "
    "DPLAUNCH_SIGN_KEY, not both")
elseif(DPLAUNCH_SIGN_PKCS12)
  set(dplaunch_sign_files DPLAUNCH_SIGN_PKCS12)
  set(dplaunch_sign_credentials -pkcs12 ${DPLAUNCH_SIGN_PKCS12})
elseif(DPLAUNCH_SIGN_CERT AND DPLAUNCH_SIGN_KEY)
  set(dplaunch_sign_files DPLAUNCH_SIGN_CERT DPLAUNCH_SIGN_KEY)
  set(dplaunch_sign_credentials -certs ${DPLAUNCH_SIGN_CERT} -key ${DPLAUNCH_SIGN_KEY})
elseif(DPLAUNCH_SIGN_CERT OR DPLAUNCH_SIGN_KEY)
  dplaunch_refuse("DPLAUNCH_SIGN_CERT;DPLAUNCH_SIGN_KEY"
    "DPLAUNCH_SIGN_CERT and DPLAUNCH_SIGN_KEY go together: give both")
elseif(DPLAUNCH_SIGN_TIMESTAMP_URL)
  dplaunch_refuse(DPLAUNCH_SIGN_TIMESTAMP_URL
    "DPLAUNCH_SIGN_TIMESTAMP_URL needs DPLAUNCH_SIGN_CERT and "
    "DPLAUNCH_SIGN_KEY, or DPLAUNCH_SIGN_PKCS12")
endif()
dplaunch_check_url(DPLAUNCH_SIGN_TIMESTAMP_URL)
# Taken, as the folder may be given its signing files later, but said: the
# URL lives in the signature alone.
if(DPLAUNCH_PRODUCT_URL AND NOT dplaunch_sign_files)
  message(NOTICE "dplaunch: DPLAUNCH_PRODUCT_URL goes into the signature alone, and this "
    "folder signs nothing: give DPLAUNCH_SIGN_CERT and DPLAUNCH_SIGN_KEY, or DPLAUNCH_SIGN_PKCS12")
endif()
# A service that takes the request and never answers would hold the build
# without end.
set(DPLAUNCH_SIGN_TIMESTAMP_SECONDS 60 CACHE STRING
  "Seconds the time-stamping service has to answer, after which the build stops")
dplaunch_check_count(DPLAUNCH_SIGN_TIMESTAMP_SECONDS)
set(dplaunch_sign_paths)
foreach(variable IN LISTS dplaunch_sign_files)
  if(NOT EXISTS "${${variable}}" OR IS_DIRECTORY "${${variable}}")
    dplaunch_refuse(${variable} "${variable}: no such file: ${${variable}}")
  endif()
  list(APPEND dplaunch_sign_paths ${${variable}})
endforeach()
if(dplaunch_sign_credentials)
  find_program(DPLAUNCH_OSSLSIGNCODE osslsigncode)
  # A path given is taken as it stands, so it is tried here, not first at
  # the build.
  if(NOT DPLAUNCH_OSSLSIGNCODE)
    dplaunch_refuse(DPLAUNCH_OSSLSIGNCODE
      "Signing needs osslsigncode (Debian's osslsigncode), found on no folder of "
      "the PATH: install it, or name it in DPLAUNCH_OSSLSIGNCODE")
  endif()
  execute_process(COMMAND ${DPLAUNCH_OSSLSIGNCODE} --version RESULT_VARIABLE dplaunch_tool_status
    OUTPUT_QUIET ERROR_QUIET)
  if(NOT dplaunch_tool_status STREQUAL "0")
    dplaunch_refuse(DPLAUNCH_OSSLSIGNCODE
      "DPLAUNCH_OSSLSIGNCODE is '${DPLAUNCH_OSSLSIGNCODE}'; it must be osslsigncode, "
      "a program that runs: 'osslsigncode --version' gave '${dplaunch_tool_status}'")
  endif()
  # The signing tool writes the program name in its ASCII form; the
  # signing step writes it again in Unicode.
  dplaunch_find_signing_python(dplaunch_signing_python reason "${Python3_EXECUTABLE}"
    /usr/bin/python3)
  if(dplaunch_signing_python STREQUAL "")
    # The environment's fault, not a setting's.
    dplaunch_refuse("" "${reason}")
  elseif(NOT dplaunch_signing_python STREQUAL Python3_EXECUTABLE)
    message(STATUS "Signing with ${dplaunch_signing_python}: ${Python3_EXECUTABLE} lacks "
      "asn1crypto or cryptography")
  endif()
endif()
# Which credentials are given: with the files themselves, what makes the
# launchers be signed again.
dplaunch_write_if_changed(${CMAKE_BINARY_DIR}/signing-inputs.txt
  "${dplaunch_sign_credentials}\n${DPLAUNCH_SIGN_TIMESTAMP_URL}\n")

dplaunch_stop_if_refused()

# A name that a shell took a backslash from shows here, before any build;
# and that the installer status takes the tool for DPInst, whose code says
# what it installed, which another vendor's installer does not.
foreach(bits 64 86)
  if(NOT DPLAUNCH_TOOL_${bits}_PATH STREQUAL "dpinst${bits}.exe")
    string(REPLACE 86 32 word ${bits})
    message(STATUS "dplaunch: the ${word}-bit tool is ${DPLAUNCH_TOOL_${bits}_PATH}, whose exit "
      "code dplaunch-deploy.exe reads as DPInst's (0xWWXXYYZZ): for another installer, see "
      "docs/building.md")
  endif()
endforeach()

# Both launchers are built with the tool names, written only when they
# change so that nothing else is compiled again.
dplaunch_write_if_changed(${CMAKE_BINARY_DIR}/generated/tool_names.h
  "// Written by the configure from DPLAUNCH_TOOL_64 and DPLAUNCH_TOOL_86.
#define DPLAUNCH_TOOL_64_PATH ${DPLAUNCH_TOOL_64_LITERAL}
#define DPLAUNCH_TOOL_64_COMMAND ${DPLAUNCH_TOOL_64_COMMAND_LITERAL}
#define DPLAUNCH_TOOL_86_PATH ${DPLAUNCH_TOOL_86_LITERAL}
#define DPLAUNCH_TOOL_86_COMMAND ${DPLAUNCH_TOOL_86_COMMAND_LITERAL}
")

# Whatever was made under other settings is no build of these: the
# launchers, the ZIP, whatever its name, and SHA256SUMS go at once, not at
# the next build.
set(dplaunch_settings "")
foreach(variable CMAKE_BUILD_TYPE DPLAUNCH_EXECUTION_LEVEL DPLAUNCH_DEPLOY_EXECUTION_LEVEL
    DPLAUNCH_WAIT_FOR_KEY DPLAUNCH_DEPLOY_WAIT_FOR_KEY DPLAUNCH_EXIT_STATUS
    DPLAUNCH_FORWARD_ARGUMENTS DPLAUNCH_FILE_TEXT DPLAUNCH_TOOL_64 DPLAUNCH_TOOL_86
    DPLAUNCH_PRODUCT_NAME DPLAUNCH_COMPANY_NAME
    DPLAUNCH_LEGAL_COPYRIGHT DPLAUNCH_PRODUCT_URL DPLAUNCH_SIGN_CERT DPLAUNCH_SIGN_KEY
    DPLAUNCH_SIGN_PKCS12 DPLAUNCH_SIGN_TIMESTAMP_URL)
  string(APPEND dplaunch_settings "${variable}=${${variable}}\n")
endforeach()
dplaunch_write_if_changed(${CMAKE_BINARY_DIR}/release-settings.txt "${dplaunch_settings}"
  CHANGED dplaunch_settings_changed)
if(dplaunch_settings_changed)
  dplaunch_remove_outputs()
endif()
