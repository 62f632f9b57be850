# The one call of the settings table's configure step: dplaunch_run_settings_table(
# VALUES RESULTS [HEADERS_ONLY]) checks the settings whose values the folder
# VALUES holds, a file each, and writes RESULTS, the CMake that says what the
# build makes of them, and the generated headers; HEADERS_ONLY writes the
# headers of the default tools alone, for a tree that builds the unit tests.
# The table's modules are read at configure time: a change to them
# configures again.
file(GLOB dplaunch_settings_modules ${PROJECT_SOURCE_DIR}/tools/dplaunch_tools/settings/*.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dplaunch_settings_modules})

function(dplaunch_run_settings_table values results)
  cmake_parse_arguments(PARSE_ARGV 2 table "HEADERS_ONLY" "" "")
  set(mode)
  if(table_HEADERS_ONLY)
    set(mode --headers-only)
  endif()
  execute_process(
    COMMAND ${DPLAUNCH_WITH_PYTHON_PACKAGE} ${Python3_EXECUTABLE} -m dplaunch_tools.settings.configure
            ${mode} "${values}" "${results}" ${CMAKE_BINARY_DIR}/generated
    RESULT_VARIABLE status ERROR_VARIABLE reason)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dplaunch: the settings could not be checked: ${reason}")
  endif()
endfunction()
