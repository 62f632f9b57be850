# The shipped launcher: a small self-contained i686 console program whose only
# imports are the system's KERNEL32.dll and msvcrt.dll.
add_executable(dplaunch ${DPLAUNCH_SOURCES})
target_compile_options(dplaunch PRIVATE ${DPLAUNCH_WARNINGS}
  -Os -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
  -ffunction-sections -fdata-sections)
target_compile_definitions(dplaunch PRIVATE UNICODE _UNICODE)
target_link_options(dplaunch PRIVATE
  -municode -static -s
  -Wl,--subsystem,console
  -Wl,--gc-sections
  -Wl,--dynamicbase -Wl,--nxcompat)
