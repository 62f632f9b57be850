# The shipped launcher: a small self-contained i386 console program whose only
# import is the system's KERNEL32.dll, with a manifest and a version
# resource, and the same bytes from every build of the same source.
enable_language(RC)
# The import libraries that CMake adds to every link by default; the
# launcher names its one, and the test programs get theirs from the
# compiler's own defaults.
set(CMAKE_CXX_STANDARD_LIBRARIES "")

set(DPLAUNCH_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)

# The image's options: a small self-contained program. No C or C++ runtime
# is linked: nothing runs before the entry, nothing imports more than
# KERNEL32.dll, and a call that the compiler emits on its own (memset,
# memcpy, a stack probe for a frame over 4 KiB) finds no library to come
# from and fails the link.
add_library(dplaunch_release_image INTERFACE)
# Compiled as one program at the link, with these choices: what one file
# calls of another is shaped to its callers, which keeps each launcher in
# fewer file blocks. The plain Pentium, as Windows 2000 and XP run on: no
# CMOV, no SSE.
set(dplaunch_code_options -Os -march=i586 -flto -flto-partition=none)
target_compile_options(dplaunch_release_image INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:${dplaunch_code_options} -fno-exceptions -fno-rtti
    -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections>)
target_compile_definitions(dplaunch_release_image INTERFACE UNICODE _UNICODE)
target_link_options(dplaunch_release_image INTERFACE
  ${dplaunch_code_options}
  -nostdlib -nostartfiles -s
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
target_link_libraries(dplaunch_release_image INTERFACE kernel32)
target_link_libraries(dplaunch_core PUBLIC dplaunch_release_image)

# TARGET, a program of the image, starts in the function ENTRY; an empty
# program built so is the baseline for the launcher's size.
function(dplaunch_build_like_release target entry)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${DPLAUNCH_WARNINGS}>)
  # i386 symbols carry a leading underscore.
  target_link_options(${target} PRIVATE -Wl,-e,_${entry})
  target_link_libraries(${target} PRIVATE dplaunch_release_image)
endfunction()

# The files to ship and the release made from them. The ZIP's name carries
# the build folder's settings where they are not the default, in a word
# each, so a build made otherwise cannot pass for it.
set(dplaunch_zip_suffix "")
if(NOT DPLAUNCH_EXIT_STATUS STREQUAL "zero")
  string(APPEND dplaunch_zip_suffix "-${DPLAUNCH_EXIT_STATUS}")
endif()
if(DPLAUNCH_FORWARD_ARGUMENTS)
  string(APPEND dplaunch_zip_suffix "-forward")
endif()
if(DPLAUNCH_FILE_TEXT STREQUAL "utf-8")
  string(APPEND dplaunch_zip_suffix "-utf8")
endif()
if(NOT DPLAUNCH_EXECUTION_LEVEL STREQUAL "requireAdministrator")
  string(APPEND dplaunch_zip_suffix "-${DPLAUNCH_EXECUTION_LEVEL}")
endif()
if(NOT DPLAUNCH_WAIT_FOR_KEY STREQUAL "after-failure")
  string(APPEND dplaunch_zip_suffix "-wait-${DPLAUNCH_WAIT_FOR_KEY}")
endif()
if(NOT DPLAUNCH_DEPLOY_EXECUTION_LEVEL STREQUAL "asInvoker")
  string(APPEND dplaunch_zip_suffix "-deploy-${DPLAUNCH_DEPLOY_EXECUTION_LEVEL}")
endif()
if(NOT DPLAUNCH_DEPLOY_WAIT_FOR_KEY STREQUAL "never")
  string(APPEND dplaunch_zip_suffix "-deploy-wait-${DPLAUNCH_DEPLOY_WAIT_FOR_KEY}")
endif()
# As tool names would not keep a file name readable, a build that names
# other tools gets the start of their digest in the ZIP's name, which still
# tells two builds apart.
if(NOT DPLAUNCH_TOOL_64_PATH STREQUAL "dpinst64.exe" OR
   NOT DPLAUNCH_TOOL_86_PATH STREQUAL "dpinst86.exe")
  string(SHA256 digest "${DPLAUNCH_TOOL_64_PATH}\n${DPLAUNCH_TOOL_86_PATH}")
  string(SUBSTRING "${digest}" 0 8 digest)
  string(APPEND dplaunch_zip_suffix "-tools-${digest}")
endif()
# A signed release holds other bytes than an unsigned one of the same
# settings.
if(dplaunch_sign_credentials)
  string(APPEND dplaunch_zip_suffix "-signed")
endif()
set(DPLAUNCH_RELEASE_ZIP
  ${CMAKE_BINARY_DIR}/dplaunch-${PROJECT_VERSION}-win32${dplaunch_zip_suffix}.zip)

# A signature carries the source's time, as the ZIP's entries do, so that a
# signed release rebuilds byte for byte. The file changes, and the
# launchers are signed again, only when that time does.
set(dplaunch_time_file "")
set(dplaunch_time_depends)
if(dplaunch_sign_credentials)
  set(dplaunch_time_file ${CMAKE_BINARY_DIR}/source-time.txt)
  add_custom_target(dplaunch_source_time
    COMMAND ${DPLAUNCH_WITH_PYTHON_PACKAGE} ${Python3_EXECUTABLE} -m dplaunch_tools.release.source_time
            ${PROJECT_SOURCE_DIR}
            ${dplaunch_time_file}
    BYPRODUCTS ${dplaunch_time_file}
    VERBATIM)
  set(dplaunch_time_depends dplaunch_source_time ${dplaunch_time_file})
endif()

set(dplaunch_signing ${PROJECT_SOURCE_DIR}/tools/dplaunch_tools/signing)
# dplaunch_add_launcher(NAME OTHER EXIT_STATUS FORWARD FILE_TEXT LEVEL WAIT):
# NAME.exe in the build folder, linked as NAME.exe in unsigned/ with its own
# manifest and version resource, then signed, or copied when no signing is
# configured; a failed signing removes OTHER.exe, the other launcher, too.
# Target NAME, with "_" for "-", builds it.
function(dplaunch_add_launcher name other exit_status forward file_text level wait)
  set(launcher_name ${name})
  set(DPLAUNCH_MANIFEST ${CMAKE_BINARY_DIR}/${name}.manifest)
  set(DPLAUNCH_LAUNCHER_LEVEL ${level})
  configure_file(${PROJECT_SOURCE_DIR}/resources/dplaunch.manifest.in ${DPLAUNCH_MANIFEST} @ONLY)
  # What sets the launcher apart from the defaults, and the tools it names
  # otherwise, in the words of its version resource's Comments.
  if(forward)
    set(forward_switch ON)
  else()
    set(forward_switch OFF)
  endif()
  execute_process(
    COMMAND ${DPLAUNCH_WITH_PYTHON_PACKAGE} ${Python3_EXECUTABLE} -m dplaunch_tools.settings.comments
            ${exit_status} ${forward_switch} ${file_text} ${level} ${wait}
            ${dplaunch_branding_dir}/DPLAUNCH_TOOL_64.txt ${dplaunch_branding_dir}/DPLAUNCH_TOOL_86.txt
    OUTPUT_VARIABLE comments ERROR_VARIABLE reason RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dplaunch: the Comments of ${name}.exe: ${reason}")
  endif()
  set(launcher_rc_values "${dplaunch_rc_branding}${comments}")
  set(rc ${CMAKE_BINARY_DIR}/${name}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/dplaunch.rc.in ${rc} @ONLY)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${DPLAUNCH_MANIFEST})

  string(REPLACE "-" "_" target ${name})
  add_executable(${target}_unsigned ${PROJECT_SOURCE_DIR}/src/main.cpp ${rc})
  dplaunch_build_like_release(${target}_unsigned StartLauncherProcess)
  target_include_directories(${target}_unsigned PRIVATE ${CMAKE_BINARY_DIR}/generated)
  target_compile_definitions(${target}_unsigned PRIVATE DPLAUNCH_TOOL_NAMES)
  target_link_libraries(${target}_unsigned PRIVATE dplaunch_core)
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
  if(file_text STREQUAL "utf-8")
    target_compile_definitions(${target}_unsigned PRIVATE DPLAUNCH_FILE_TEXT_RULE=kFileTextUtf8)
  endif()
  if(wait STREQUAL "after-failure")
    target_compile_definitions(${target}_unsigned PRIVATE
      DPLAUNCH_KEY_WAIT_RULE=kKeyWaitAfterFailure)
  elseif(wait STREQUAL "always")
    target_compile_definitions(${target}_unsigned PRIVATE DPLAUNCH_KEY_WAIT_RULE=kKeyWaitAlways)
  endif()
  if(NOT wait STREQUAL "never")
    target_link_libraries(${target}_unsigned PRIVATE dplaunch_key_wait)
  endif()

  set(comment "Copying the unsigned ${name}.exe")
  if(dplaunch_sign_credentials)
    set(comment "Signing ${name}.exe")
  endif()
  set(out ${CMAKE_BINARY_DIR}/${name}.exe)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${DPLAUNCH_WITH_PYTHON_PACKAGE} ${dplaunch_signing}/sign_launcher.sh
            "${dplaunch_signing_python}"
            "${DPLAUNCH_OSSLSIGNCODE}" $<TARGET_FILE:${target}_unsigned> ${out} ${DPLAUNCH_RELEASE_ZIP}
            ${DPLAUNCH_RELEASE_SUMS} ${CMAKE_BINARY_DIR}/${other}.exe ${dplaunch_branding_dir}
            "${dplaunch_time_file}" "${DPLAUNCH_SIGN_TIMESTAMP_URL}"
            "${DPLAUNCH_SIGN_TIMESTAMP_SECONDS}" ${dplaunch_sign_credentials}
    DEPENDS ${target}_unsigned $<TARGET_FILE:${target}_unsigned> ${dplaunch_sign_paths}
            ${CMAKE_BINARY_DIR}/signing-inputs.txt ${dplaunch_branding_dir}/signed-name.txt
            ${dplaunch_branding_dir}/signed-url.txt ${dplaunch_time_depends}
            ${dplaunch_signing}/sign_launcher.sh ${dplaunch_signing}/certificate_check.py
            ${dplaunch_signing}/program_name.py ${dplaunch_signing}/signature.py
            ${dplaunch_signing}/der.py
            ${PROJECT_SOURCE_DIR}/tools/dplaunch_tools/pe/file.py
    COMMENT "${comment}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()

# The launcher as the folder is configured, and the one for unattended
# installs, which passes the tool's switches on and speaks the installer
# convention whatever the folder says, and writes UTF-8 to the logs it is
# redirected to, so that no letter of a system text is lost there. Each has
# its own execution level and wait.
dplaunch_add_launcher(dplaunch dplaunch-deploy "${DPLAUNCH_EXIT_STATUS}"
  "${DPLAUNCH_FORWARD_ARGUMENTS}" "${DPLAUNCH_FILE_TEXT}" "${DPLAUNCH_EXECUTION_LEVEL}"
  "${DPLAUNCH_WAIT_FOR_KEY}")
dplaunch_add_launcher(dplaunch-deploy dplaunch installer ON utf-8
  "${DPLAUNCH_DEPLOY_EXECUTION_LEVEL}" "${DPLAUNCH_DEPLOY_WAIT_FOR_KEY}")
# Signed one after the other, once both are linked: a failed signing removes
# both launchers, and no link or signing of the other comes after it to
# leave one, however many jobs the build runs.
add_dependencies(dplaunch dplaunch_deploy_unsigned)
add_dependencies(dplaunch_deploy dplaunch)
