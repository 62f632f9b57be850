# The shipped launcher: a small self-contained i686 console program whose only
# imports are the system's KERNEL32.dll and msvcrt.dll, with a manifest and a
# version resource, and the same bytes from every build of the same source.
enable_language(RC)

set(DPLAUNCH_EXECUTION_LEVEL "asInvoker" CACHE STRING
  "requestedExecutionLevel of the manifest: asInvoker keeps the output in the console that \
started it; requireAdministrator suits packages started from Explorer")
set_property(CACHE DPLAUNCH_EXECUTION_LEVEL PROPERTY STRINGS asInvoker highestAvailable requireAdministrator)
if(NOT DPLAUNCH_EXECUTION_LEVEL MATCHES "^(asInvoker|highestAvailable|requireAdministrator)$")
  message(FATAL_ERROR "DPLAUNCH_EXECUTION_LEVEL must be asInvoker, highestAvailable or requireAdministrator")
endif()

set(DPLAUNCH_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(DPLAUNCH_MANIFEST ${CMAKE_BINARY_DIR}/dplaunch.manifest)
configure_file(${PROJECT_SOURCE_DIR}/resources/dplaunch.manifest.in ${DPLAUNCH_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/dplaunch.rc.in ${CMAKE_BINARY_DIR}/dplaunch.rc @ONLY)
set_property(SOURCE ${CMAKE_BINARY_DIR}/dplaunch.rc APPEND PROPERTY OBJECT_DEPENDS ${DPLAUNCH_MANIFEST})

# Compiled and linked the way the launcher is, so that an empty program built
# with it is the baseline for the launcher's size.
function(dplaunch_build_like_release target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${DPLAUNCH_WARNINGS} -Os -fno-exceptions -fno-rtti
      -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections>)
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE)
  target_link_options(${target} PRIVATE
    -municode -static -s
    -Wl,--subsystem,console
    -Wl,--gc-sections
    -Wl,--dynamicbase -Wl,--nxcompat
    # Nothing in the image registers an exception handler of its own, so it
    # says so, and the loader refuses any that an attacker tries to install.
    -Wl,--no-seh
    -Wl,--tsaware
    # No link time in the header: the same source gives the same bytes.
    -Wl,--no-insert-timestamp)
endfunction()

add_executable(dplaunch ${DPLAUNCH_SOURCES} ${CMAKE_BINARY_DIR}/dplaunch.rc)
dplaunch_build_like_release(dplaunch)

# The release: the launcher with the README and LICENSE in a ZIP, and the
# SHA256SUMS that checks both the ZIP and the launcher, beside it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(DPLAUNCH_RELEASE_ZIP ${CMAKE_BINARY_DIR}/dplaunch-${PROJECT_VERSION}-win32.zip)
add_custom_target(release
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/pack_release.py ${PROJECT_SOURCE_DIR}
          ${DPLAUNCH_RELEASE_ZIP} ${CMAKE_BINARY_DIR}/SHA256SUMS $<TARGET_FILE:dplaunch>
          ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  DEPENDS dplaunch
  VERBATIM)
