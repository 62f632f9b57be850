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
  "The launcher's exit status: zero always; tool: the tool's exit code; installer: 0, 3010 or \
1603 from the tool's code; else, for both, the code of the failure that kept it from running")
set_property(CACHE DPLAUNCH_EXIT_STATUS PROPERTY STRINGS zero tool installer)
if(NOT DPLAUNCH_EXIT_STATUS MATCHES "^(zero|tool|installer)$")
  message(FATAL_ERROR "DPLAUNCH_EXIT_STATUS is '${DPLAUNCH_EXIT_STATUS}'; it must be zero, tool "
    "or installer")
endif()
option(DPLAUNCH_FORWARD_ARGUMENTS
  "Pass the launcher's arguments on to the tool, after its bare name, as given" OFF)

# The package author's names, for the version resource and the signature:
# what the elevation prompt and the file's properties show.
set(DPLAUNCH_PRODUCT_NAME "" CACHE STRING
  "ProductName and FileDescription, and the signature's program name (default: dplaunch)")
set(DPLAUNCH_COMPANY_NAME "" CACHE STRING "CompanyName, and the LegalCopyright holder")
set(DPLAUNCH_LEGAL_COPYRIGHT "" CACHE STRING
  "LegalCopyright (default: Copyright (c) DPLAUNCH_COMPANY_NAME, if given)")
set(DPLAUNCH_PRODUCT_URL "" CACHE STRING "The signature's URL")
set(dplaunch_branding_dir ${CMAKE_BINARY_DIR}/branding)
# VALUE "FIELD", TEXT for each FIELD of the version resource's strings:
# TEXT as given, whatever it holds, or the configure fails naming VARIABLE.
function(dplaunch_rc_values out variable text)
  file(WRITE ${dplaunch_branding_dir}/${variable}.txt "${text}")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/rc_literal.py ${variable}
            ${dplaunch_branding_dir}/${variable}.txt
    OUTPUT_VARIABLE literal ERROR_VARIABLE reason RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${reason}")
  endif()
  set(values "${${out}}")
  foreach(field IN LISTS ARGN)
    string(APPEND values "      VALUE \"${field}\", ${literal}\n")
  endforeach()
  set(${out} "${values}" PARENT_SCOPE)
endfunction()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(dplaunch_rc_branding "")
set(dplaunch_copyright "${DPLAUNCH_LEGAL_COPYRIGHT}")
if(NOT DPLAUNCH_COMPANY_NAME STREQUAL "")
  dplaunch_rc_values(dplaunch_rc_branding DPLAUNCH_COMPANY_NAME "${DPLAUNCH_COMPANY_NAME}"
    CompanyName)
  if(dplaunch_copyright STREQUAL "")
    set(dplaunch_copyright "Copyright (c) ${DPLAUNCH_COMPANY_NAME}")
  endif()
elseif(dplaunch_copyright STREQUAL "")
  set(dplaunch_copyright "Copyright (c) 2026 the dplaunch developers. MIT License.")
endif()
dplaunch_rc_values(dplaunch_rc_branding DPLAUNCH_LEGAL_COPYRIGHT "${dplaunch_copyright}"
  LegalCopyright)
if(DPLAUNCH_PRODUCT_NAME STREQUAL "")
  set(dplaunch_signed_name dplaunch)
  string(APPEND dplaunch_rc_branding
    "      VALUE \"FileDescription\", \"dplaunch: starts the dpinst build that suits the running \
Windows\"\n      VALUE \"ProductName\", \"dplaunch\"\n")
else()
  set(dplaunch_signed_name "${DPLAUNCH_PRODUCT_NAME}")
  dplaunch_rc_values(dplaunch_rc_branding DPLAUNCH_PRODUCT_NAME "${DPLAUNCH_PRODUCT_NAME}"
    FileDescription ProductName)
endif()
# The signature's texts reach the signing tool in files, never through a
# shell or CMake's lists; rewritten only when they change.
if(NOT DPLAUNCH_PRODUCT_URL MATCHES "^([!-~]+)?$")
  message(FATAL_ERROR "DPLAUNCH_PRODUCT_URL is '${DPLAUNCH_PRODUCT_URL}'; a URL is printable "
    "ASCII without blanks")
endif()
file(CONFIGURE OUTPUT ${dplaunch_branding_dir}/signed-name.txt CONTENT "${dplaunch_signed_name}")
file(CONFIGURE OUTPUT ${dplaunch_branding_dir}/signed-url.txt CONTENT "${DPLAUNCH_PRODUCT_URL}")

set(DPLAUNCH_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(DPLAUNCH_MANIFEST ${CMAKE_BINARY_DIR}/dplaunch.manifest)
configure_file(${PROJECT_SOURCE_DIR}/resources/dplaunch.manifest.in ${DPLAUNCH_MANIFEST} @ONLY)

# What sets a build apart from the default, in words for the version
# resource and in a word each for a file name; both empty for the default.
function(dplaunch_describe_build description_out suffix_out exit_status forward)
  set(words)
  set(suffix "")
  if(exit_status STREQUAL "tool")
    list(APPEND words "exit status: tool")
  elseif(exit_status STREQUAL "installer")
    # Worded without the setup words that Windows looks for.
    list(APPEND words "exit status: 0, 3010 or 1603")
  endif()
  if(NOT exit_status STREQUAL "zero")
    string(APPEND suffix "-${exit_status}")
  endif()
  if(forward)
    list(APPEND words "arguments passed on")
    string(APPEND suffix "-forward")
  endif()
  if(NOT DPLAUNCH_EXECUTION_LEVEL STREQUAL "asInvoker")
    list(APPEND words "execution level: ${DPLAUNCH_EXECUTION_LEVEL}")
    string(APPEND suffix "-${DPLAUNCH_EXECUTION_LEVEL}")
  endif()
  list(JOIN words "; " description)
  set(${description_out} "${description}" PARENT_SCOPE)
  set(${suffix_out} "${suffix}" PARENT_SCOPE)
endfunction()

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
      -march=i586
      # Optimised as one program: what one file calls of another is shaped
      # to its callers, which keeps each launcher in fewer file blocks.
      -flto -flto-partition=none>)
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE)
  target_link_options(${target} PRIVATE
    # The whole program is compiled here, with the compile's own choices.
    -Os -march=i586 -flto -flto-partition=none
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

# The files to ship and the release made from them. The ZIP's name carries
# the build folder's settings where they are not the default, so a build
# made otherwise cannot pass for it.
dplaunch_describe_build(dplaunch_folder_description dplaunch_folder_suffix
  "${DPLAUNCH_EXIT_STATUS}" "${DPLAUNCH_FORWARD_ARGUMENTS}")
set(DPLAUNCH_EXE ${CMAKE_BINARY_DIR}/dplaunch.exe)
set(DPLAUNCH_DEPLOY_EXE ${CMAKE_BINARY_DIR}/dplaunch-deploy.exe)
set(DPLAUNCH_RELEASE_ZIP
  ${CMAKE_BINARY_DIR}/dplaunch-${PROJECT_VERSION}-win32${dplaunch_folder_suffix}.zip)
set(DPLAUNCH_RELEASE_SUMS ${CMAKE_BINARY_DIR}/SHA256SUMS)
# A ZIP of other settings made here before is no release of these.
file(GLOB dplaunch_stale_zips ${CMAKE_BINARY_DIR}/dplaunch-*-win32*.zip)
list(REMOVE_ITEM dplaunch_stale_zips ${DPLAUNCH_RELEASE_ZIP})
if(dplaunch_stale_zips)
  file(REMOVE ${dplaunch_stale_zips} ${DPLAUNCH_RELEASE_SUMS})
endif()

# Authenticode signing with a PEM certificate and key or with a PKCS#12
# file. The password is read from the environment variable
# DPLAUNCH_SIGN_PASSWORD when the build runs: never cached, never on a
# command line.
set(DPLAUNCH_SIGN_CERT "" CACHE FILEPATH
  "PEM certificate (with its chain) to sign the launchers with; goes with DPLAUNCH_SIGN_KEY")
set(DPLAUNCH_SIGN_KEY "" CACHE FILEPATH "PEM private key of DPLAUNCH_SIGN_CERT")
set(DPLAUNCH_SIGN_PKCS12 "" CACHE FILEPATH
  "PKCS#12 file to sign the launchers with; its password in DPLAUNCH_SIGN_PASSWORD at build time")
set(DPLAUNCH_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamping service for the signature")
# A configure that fails here leaves nothing that could be shipped: an
# earlier build's launchers and release were made with other credentials.
macro(dplaunch_refuse_signing)
  file(REMOVE ${DPLAUNCH_EXE} ${DPLAUNCH_DEPLOY_EXE} ${DPLAUNCH_RELEASE_ZIP} ${DPLAUNCH_RELEASE_SUMS})
  message(FATAL_ERROR ${ARGN})
endmacro()
set(dplaunch_sign_files)
set(dplaunch_sign_credentials)
if(DPLAUNCH_SIGN_PKCS12 AND (DPLAUNCH_SIGN_CERT OR DPLAUNCH_SIGN_KEY))
  dplaunch_refuse_signing("Sign with DPLAUNCH_SIGN_PKCS12 or with DPLAUNCH_SIGN_CERT and "
    "DPLAUNCH_SIGN_KEY, not both")
elseif(DPLAUNCH_SIGN_PKCS12)
  set(dplaunch_sign_files DPLAUNCH_SIGN_PKCS12)
  set(dplaunch_sign_credentials -pkcs12 ${DPLAUNCH_SIGN_PKCS12})
elseif(DPLAUNCH_SIGN_CERT AND DPLAUNCH_SIGN_KEY)
  set(dplaunch_sign_files DPLAUNCH_SIGN_CERT DPLAUNCH_SIGN_KEY)
  set(dplaunch_sign_credentials -certs ${DPLAUNCH_SIGN_CERT} -key ${DPLAUNCH_SIGN_KEY})
elseif(DPLAUNCH_SIGN_CERT OR DPLAUNCH_SIGN_KEY)
  dplaunch_refuse_signing("DPLAUNCH_SIGN_CERT and DPLAUNCH_SIGN_KEY go together: give both")
elseif(DPLAUNCH_SIGN_TIMESTAMP_URL)
  dplaunch_refuse_signing("DPLAUNCH_SIGN_TIMESTAMP_URL needs DPLAUNCH_SIGN_CERT and "
    "DPLAUNCH_SIGN_KEY, or DPLAUNCH_SIGN_PKCS12")
endif()
set(dplaunch_sign_paths)
foreach(variable IN LISTS dplaunch_sign_files)
  if(NOT EXISTS "${${variable}}" OR IS_DIRECTORY "${${variable}}")
    dplaunch_refuse_signing("${variable}: no such file: ${${variable}}")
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

# dplaunch_add_launcher(NAME OTHER EXIT_STATUS FORWARD): NAME.exe in the
# build folder, linked as NAME.exe in unsigned/ with its own version
# resource, then signed, or copied when no signing is configured; a failed
# signing removes OTHER.exe, the other launcher, too. Target NAME, with "_"
# for "-", builds it.
function(dplaunch_add_launcher name other exit_status forward)
  set(launcher_name ${name})
  dplaunch_describe_build(description suffix "${exit_status}" "${forward}")
  set(launcher_rc_values "${dplaunch_rc_branding}")
  if(NOT description STREQUAL "")
    string(APPEND launcher_rc_values "      VALUE \"Comments\", \"${description}\"\n")
  endif()
  set(rc ${CMAKE_BINARY_DIR}/${name}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/dplaunch.rc.in ${rc} @ONLY)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${DPLAUNCH_MANIFEST})

  string(REPLACE "-" "_" target ${name})
  add_executable(${target}_unsigned ${DPLAUNCH_SOURCES} ${DPLAUNCH_ENTRY_SOURCE} ${rc})
  dplaunch_build_like_release(${target}_unsigned StartLauncherProcess)
  set_target_properties(${target}_unsigned PROPERTIES
    OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/unsigned)
  if(exit_status STREQUAL "tool")
    target_compile_definitions(${target}_unsigned PRIVATE DPLAUNCH_EXIT_STATUS_RULE=kExitStatusTool)
  elseif(exit_status STREQUAL "installer")
    target_compile_definitions(${target}_unsigned PRIVATE
      DPLAUNCH_EXIT_STATUS_RULE=kExitStatusInstaller)
  endif()
  if(forward)
    target_compile_definitions(${target}_unsigned PRIVATE DPLAUNCH_FORWARD_ARGUMENTS)
  endif()

  set(comment "Copying the unsigned ${name}.exe")
  if(dplaunch_sign_credentials)
    set(comment "Signing ${name}.exe")
  endif()
  set(out ${CMAKE_BINARY_DIR}/${name}.exe)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/sign_launcher.sh $<TARGET_FILE:${target}_unsigned> ${out}
            ${DPLAUNCH_RELEASE_ZIP} ${DPLAUNCH_RELEASE_SUMS} ${CMAKE_BINARY_DIR}/${other}.exe
            ${dplaunch_branding_dir}
            "${DPLAUNCH_SIGN_TIMESTAMP_URL}" ${dplaunch_sign_credentials}
    DEPENDS ${target}_unsigned $<TARGET_FILE:${target}_unsigned> ${dplaunch_sign_paths}
            ${CMAKE_BINARY_DIR}/signing-inputs.txt ${dplaunch_branding_dir}/signed-name.txt
            ${dplaunch_branding_dir}/signed-url.txt ${PROJECT_SOURCE_DIR}/cmake/sign_launcher.sh
    COMMENT "${comment}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()

# The launcher as the folder is configured, and the one for unattended
# installs, which passes the tool's switches on and speaks the installer
# convention whatever the folder says.
dplaunch_add_launcher(dplaunch dplaunch-deploy "${DPLAUNCH_EXIT_STATUS}"
  "${DPLAUNCH_FORWARD_ARGUMENTS}")
dplaunch_add_launcher(dplaunch-deploy dplaunch installer ON)

# The release: both launchers with the README and LICENSE in a ZIP, and the
# SHA256SUMS that checks the ZIP and each launcher, beside it.
add_custom_target(release
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/pack_release.py ${PROJECT_SOURCE_DIR}
          ${DPLAUNCH_RELEASE_ZIP} ${DPLAUNCH_RELEASE_SUMS} ${DPLAUNCH_EXE} ${DPLAUNCH_DEPLOY_EXE}
          ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  DEPENDS dplaunch dplaunch_deploy
  VERBATIM)
