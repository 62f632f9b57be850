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
# the build folder's settings where they are not the default, in the words
# the settings table gives them, so a build made otherwise cannot pass for
# it.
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
# dplaunch_add_launcher(NAME OTHER): NAME.exe in the build folder, linked as
# NAME.exe in unsigned/ with its own manifest and version resource, then
# signed, or copied when no signing is configured; a failed signing removes
# OTHER.exe, the other launcher, too. What it is built with comes from the
# settings table's results for it (dplaunch_launcher_NAME_...). Target
# NAME, with "_" for "-", builds it.
function(dplaunch_add_launcher name other)
  string(REPLACE "-" "_" target ${name})
  set(results dplaunch_launcher_${target})
  set(launcher_name ${name})
  set(DPLAUNCH_MANIFEST ${CMAKE_BINARY_DIR}/${name}.manifest)
  set(DPLAUNCH_LAUNCHER_LEVEL ${${results}_level})
  configure_file(${PROJECT_SOURCE_DIR}/resources/dplaunch.manifest.in ${DPLAUNCH_MANIFEST} @ONLY)
  set(launcher_rc_values "${dplaunch_rc_branding}${${results}_comments}")
  set(rc ${CMAKE_BINARY_DIR}/${name}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/dplaunch.rc.in ${rc} @ONLY)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${DPLAUNCH_MANIFEST})

  add_executable(${target}_unsigned ${PROJECT_SOURCE_DIR}/src/main.cpp ${rc})
  dplaunch_build_like_release(${target}_unsigned StartLauncherProcess)
  target_include_directories(${target}_unsigned PRIVATE ${CMAKE_BINARY_DIR}/generated)
  target_compile_definitions(${target}_unsigned PRIVATE ${${results}_definitions})
  target_link_libraries(${target}_unsigned PRIVATE dplaunch_core)
  set_target_properties(${target}_unsigned PROPERTIES
    OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/unsigned)
  # A launcher that never waits is built without the wait, and imports
  # none of what it calls.
  if(NOT ${results}_wait STREQUAL "never")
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
            --python "${dplaunch_signing_python}" --osslsigncode "${DPLAUNCH_OSSLSIGNCODE}"
            --unsigned $<TARGET_FILE:${target}_unsigned> --out ${out}
            --zip ${DPLAUNCH_RELEASE_ZIP} --sums ${DPLAUNCH_RELEASE_SUMS}
            --other ${CMAKE_BINARY_DIR}/${other}.exe --branding ${dplaunch_branding_dir}
            --time-file "${dplaunch_time_file}" --timestamp-url "${DPLAUNCH_SIGN_TIMESTAMP_URL}"
            --timestamp-seconds "${DPLAUNCH_SIGN_TIMESTAMP_SECONDS}" -- ${dplaunch_sign_credentials}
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
dplaunch_add_launcher(dplaunch dplaunch-deploy)
dplaunch_add_launcher(dplaunch-deploy dplaunch)
# Signed one after the other, once both are linked: a failed signing removes
# both launchers, and no link or signing of the other comes after it to
# leave one, however many jobs the build runs.
add_dependencies(dplaunch dplaunch_deploy_unsigned)
add_dependencies(dplaunch_deploy dplaunch)
