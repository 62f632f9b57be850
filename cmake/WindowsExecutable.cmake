# The shipped launcher: a small self-contained i386 console program whose only
# import is the system's KERNEL32.dll, with a manifest and a version
# resource, and the same bytes from every build of the same source.
enable_language(RC)
# The import libraries that CMake adds to every link by default; the
# launcher names its one, and the test programs get theirs from the
# compiler's own defaults.
set(CMAKE_CXX_STANDARD_LIBRARIES "")

set(DPLAUNCH_EXECUTION_LEVEL "asInvoker" CACHE STRING
  "requestedExecutionLevel of the manifest: asInvoker keeps the output in the console that \
started it; requireAdministrator suits packages started from Explorer")
set_property(CACHE DPLAUNCH_EXECUTION_LEVEL PROPERTY STRINGS asInvoker highestAvailable requireAdministrator)
if(NOT DPLAUNCH_EXECUTION_LEVEL MATCHES "^(asInvoker|highestAvailable|requireAdministrator)$")
  message(FATAL_ERROR "DPLAUNCH_EXECUTION_LEVEL is '${DPLAUNCH_EXECUTION_LEVEL}'; it must be "
    "asInvoker, highestAvailable or requireAdministrator")
endif()

set(DPLAUNCH_EXIT_STATUS "zero" CACHE STRING
  "The launcher's exit status: zero always, or tool: the tool's exit code, else the code of the \
failure that kept it from running")
set_property(CACHE DPLAUNCH_EXIT_STATUS PROPERTY STRINGS zero tool)
if(NOT DPLAUNCH_EXIT_STATUS MATCHES "^(zero|tool)$")
  message(FATAL_ERROR "DPLAUNCH_EXIT_STATUS is '${DPLAUNCH_EXIT_STATUS}'; it must be zero or tool")
endif()

set(DPLAUNCH_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(DPLAUNCH_MANIFEST ${CMAKE_BINARY_DIR}/dplaunch.manifest)
configure_file(${PROJECT_SOURCE_DIR}/resources/dplaunch.manifest.in ${DPLAUNCH_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/dplaunch.rc.in ${CMAKE_BINARY_DIR}/dplaunch.rc @ONLY)
set_property(SOURCE ${CMAKE_BINARY_DIR}/dplaunch.rc APPEND PROPERTY OBJECT_DEPENDS ${DPLAUNCH_MANIFEST})

# Compiled and linked the way the launcher is, so that an empty program built
# with it is the baseline for the launcher's size. ENTRY is the function the
# process starts in. No C or C++ runtime is linked: nothing runs before the
# entry, nothing imports more than KERNEL32.dll, and a call that the compiler
# emits on its own (memset, memcpy, a stack probe for a frame over 4 KiB)
# finds no library to come from and fails the link.
function(dplaunch_build_like_release target entry)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${DPLAUNCH_WARNINGS} -Os -fno-exceptions -fno-rtti
      -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections
      # The plain Pentium, as Windows 2000 and XP run on: no CMOV, no SSE.
      -march=i586>)
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE)
  target_link_options(${target} PRIVATE
    -nostdlib -nostartfiles -s
    # i386 symbols carry a leading underscore.
    -Wl,-e,_${entry}
    -Wl,--subsystem,console
    # Windows 2000 and XP refuse to load a file marked for a newer Windows.
    -Wl,--major-os-version,4 -Wl,--minor-os-version,0
    -Wl,--major-subsystem-version,4 -Wl,--minor-subsystem-version,0
    -Wl,--gc-sections
    -Wl,--dynamicbase -Wl,--nxcompat
    # Nothing in the image registers an exception handler, so it says so:
    # Windows then calls no handler that points into it, which is what an
    # overwritten exception record on the stack would need.
    -Wl,--no-seh
    -Wl,--tsaware
    # No link time in the header: the same source gives the same bytes.
    -Wl,--no-insert-timestamp)
  target_link_libraries(${target} PRIVATE kernel32)
endfunction()

# The launcher as linked, in a folder of its own: what ships is made from it
# below, signed or as it is.
add_executable(dplaunch_unsigned ${DPLAUNCH_SOURCES} ${DPLAUNCH_ENTRY_SOURCE}
  ${CMAKE_BINARY_DIR}/dplaunch.rc)
dplaunch_build_like_release(dplaunch_unsigned StartLauncherProcess)
set_target_properties(dplaunch_unsigned PROPERTIES
  OUTPUT_NAME dplaunch RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/unsigned)
if(DPLAUNCH_EXIT_STATUS STREQUAL "tool")
  target_compile_definitions(dplaunch_unsigned PRIVATE DPLAUNCH_EXIT_WITH_TOOL_STATUS)
endif()

# The file to ship, and the release made from it.
set(DPLAUNCH_EXE ${CMAKE_BINARY_DIR}/dplaunch.exe)
set(DPLAUNCH_RELEASE_ZIP ${CMAKE_BINARY_DIR}/dplaunch-${PROJECT_VERSION}-win32.zip)
set(DPLAUNCH_RELEASE_SUMS ${CMAKE_BINARY_DIR}/SHA256SUMS)

# Authenticode signing with a PEM certificate and key or with a PKCS#12
# file. The password is read from the environment variable
# DPLAUNCH_SIGN_PASSWORD when the build runs: never cached, never on a
# command line.
set(DPLAUNCH_SIGN_CERT "" CACHE FILEPATH
  "PEM certificate (with its chain) to sign dplaunch.exe with; goes with DPLAUNCH_SIGN_KEY")
set(DPLAUNCH_SIGN_KEY "" CACHE FILEPATH "PEM private key of DPLAUNCH_SIGN_CERT")
set(DPLAUNCH_SIGN_PKCS12 "" CACHE FILEPATH
  "PKCS#12 file to sign dplaunch.exe with; its password in DPLAUNCH_SIGN_PASSWORD at build time")
set(DPLAUNCH_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamping service for the signature")
set(dplaunch_sign_files)
set(dplaunch_sign_credentials)
if(DPLAUNCH_SIGN_PKCS12 AND (DPLAUNCH_SIGN_CERT OR DPLAUNCH_SIGN_KEY))
  message(FATAL_ERROR "Sign with DPLAUNCH_SIGN_PKCS12 or with DPLAUNCH_SIGN_CERT and "
    "DPLAUNCH_SIGN_KEY, not both")
elseif(DPLAUNCH_SIGN_PKCS12)
  set(dplaunch_sign_files DPLAUNCH_SIGN_PKCS12)
  set(dplaunch_sign_credentials -pkcs12 ${DPLAUNCH_SIGN_PKCS12})
elseif(DPLAUNCH_SIGN_CERT AND DPLAUNCH_SIGN_KEY)
  set(dplaunch_sign_files DPLAUNCH_SIGN_CERT DPLAUNCH_SIGN_KEY)
  set(dplaunch_sign_credentials -certs ${DPLAUNCH_SIGN_CERT} -key ${DPLAUNCH_SIGN_KEY})
elseif(DPLAUNCH_SIGN_CERT OR DPLAUNCH_SIGN_KEY)
  message(FATAL_ERROR "DPLAUNCH_SIGN_CERT and DPLAUNCH_SIGN_KEY go together: give both")
elseif(DPLAUNCH_SIGN_TIMESTAMP_URL)
  message(FATAL_ERROR "DPLAUNCH_SIGN_TIMESTAMP_URL needs DPLAUNCH_SIGN_CERT and "
    "DPLAUNCH_SIGN_KEY, or DPLAUNCH_SIGN_PKCS12")
endif()
set(dplaunch_sign_paths)
foreach(variable IN LISTS dplaunch_sign_files)
  if(NOT EXISTS "${${variable}}" OR IS_DIRECTORY "${${variable}}")
    message(FATAL_ERROR "${variable}: no such file: ${${variable}}")
  endif()
  list(APPEND dplaunch_sign_paths ${${variable}})
endforeach()
if(dplaunch_sign_credentials)
  find_program(DPLAUNCH_OSSLSIGNCODE osslsigncode REQUIRED)
endif()
# Which credentials are given, rewritten only when that changes: with the
# files themselves, what makes the launcher be signed again.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/signing-inputs.txt
  CONTENT "${dplaunch_sign_credentials}\n${DPLAUNCH_SIGN_TIMESTAMP_URL}\n" @ONLY)
set(dplaunch_ship_comment "Copying the unsigned dplaunch.exe")
if(dplaunch_sign_credentials)
  set(dplaunch_ship_comment "Signing dplaunch.exe")
endif()
add_custom_command(
  OUTPUT ${DPLAUNCH_EXE}
  COMMAND ${PROJECT_SOURCE_DIR}/cmake/sign_launcher.sh $<TARGET_FILE:dplaunch_unsigned>
          ${DPLAUNCH_EXE} ${DPLAUNCH_RELEASE_ZIP} ${DPLAUNCH_RELEASE_SUMS}
          "${DPLAUNCH_SIGN_TIMESTAMP_URL}" ${dplaunch_sign_credentials}
  DEPENDS dplaunch_unsigned $<TARGET_FILE:dplaunch_unsigned> ${dplaunch_sign_paths}
          ${CMAKE_BINARY_DIR}/signing-inputs.txt ${PROJECT_SOURCE_DIR}/cmake/sign_launcher.sh
  COMMENT "${dplaunch_ship_comment}"
  VERBATIM)
add_custom_target(dplaunch ALL DEPENDS ${DPLAUNCH_EXE})

# The release: the launcher with the README and LICENSE in a ZIP, and the
# SHA256SUMS that checks both the ZIP and the launcher, beside it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(release
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/pack_release.py ${PROJECT_SOURCE_DIR}
          ${DPLAUNCH_RELEASE_ZIP} ${DPLAUNCH_RELEASE_SUMS} ${DPLAUNCH_EXE}
          ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  DEPENDS dplaunch
  VERBATIM)
