# The launchers' settings, each a row of the settings table
# (tools/dplaunch_tools/settings/table.py): declared, checked and composed
# by its one configure step, before any use; then the machine's signing
# tools, and the clean-up of what a change of the settings makes stale.

include(${CMAKE_CURRENT_LIST_DIR}/SigningPython.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SettingsTable.cmake)

# The files to ship. A release that the settings no longer describe is
# removed, whatever its name.
set(DPLAUNCH_EXE ${CMAKE_BINARY_DIR}/dplaunch.exe)
set(DPLAUNCH_DEPLOY_EXE ${CMAKE_BINARY_DIR}/dplaunch-deploy.exe)
set(DPLAUNCH_RELEASE_SUMS ${CMAKE_BINARY_DIR}/SHA256SUMS)
set(dplaunch_branding_dir ${CMAKE_BINARY_DIR}/branding)

# Every setting the cache holds, a file each as it stands, so that each
# value reaches the settings table's check by its name, with nothing
# expanded; the check declares each setting, refuses what its row does not
# take and gives back, as CMake, what the build makes of them.
set(dplaunch_values_dir ${CMAKE_BINARY_DIR}/settings)
file(REMOVE_RECURSE ${dplaunch_values_dir})
file(MAKE_DIRECTORY ${dplaunch_values_dir})
get_cmake_property(dplaunch_cached CACHE_VARIABLES)
foreach(variable IN LISTS dplaunch_cached)
  if(variable MATCHES "^DPLAUNCH_" OR variable STREQUAL "CMAKE_BUILD_TYPE")
    file(WRITE ${dplaunch_values_dir}/${variable}.txt "${${variable}}")
  endif()
endforeach()
dplaunch_run_settings_table(${dplaunch_values_dir} ${CMAKE_BINARY_DIR}/settings.cmake)
include(${CMAKE_BINARY_DIR}/settings.cmake)
file(MAKE_DIRECTORY ${dplaunch_branding_dir})
# The signature's texts reach the signing step in files, never through a
# shell or CMake's lists.
dplaunch_write_if_changed(${dplaunch_branding_dir}/signed-name.txt "${dplaunch_signed_name}")
dplaunch_write_if_changed(${dplaunch_branding_dir}/signed-url.txt "${DPLAUNCH_PRODUCT_URL}")

# Where the folder signs, the signing tool and a Python that can rewrite
# the program name: the machine's, not settings of the table. The password
# is read from the environment variable DPLAUNCH_SIGN_PASSWORD when the
# build runs: never cached, never on a command line.
set(dplaunch_sign_paths)
foreach(variable IN LISTS dplaunch_sign_files)
  list(APPEND dplaunch_sign_paths ${${variable}})
endforeach()
set(dplaunch_signing_python "")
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

# What the settings give the configure to say: a URL that goes nowhere, and
# each tool name taken that is not the default, so that a name a shell took
# a backslash from shows before any build.
dplaunch_say_settings()

# Whatever was made under other settings is no build of these: the
# launchers, the ZIP, whatever its name, and SHA256SUMS go at once, not at
# the next build.
dplaunch_write_if_changed(${CMAKE_BINARY_DIR}/release-settings.txt "${dplaunch_release_settings}"
  CHANGED dplaunch_settings_changed)
if(dplaunch_settings_changed)
  dplaunch_remove_outputs()
endif()
