# One static library per area; its sources are the area's .cpp files.
#   qv_area(<name> DEPENDS <libs...> [SYSTEM_LIBS <win32 libs...>])
function(qv_area name)
  cmake_parse_arguments(A "" "" "DEPENDS;SYSTEM_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.rc)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC qv_options ${A_DEPENDS} ${A_SYSTEM_LIBS})
endfunction()

# One GoogleTest executable per area, registered with CTest.
#   qv_test(<name> DEPENDS <libs...>)
function(qv_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.rc)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE qv_options qv_testsupport ${A_DEPENDS})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # Suites named Serial* need a peer on a serial line and run in qv_serial_test runs.
  add_test(NAME ${name} COMMAND ${name} --gtest_filter=-Serial*)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
                       ENVIRONMENT "QV_TEST_TIMEOUT=${A_TIMEOUT}")
endfunction()

# An extra run of an area's test executable against a serial peer: the suites
# matching FILTER run with a pseudo-terminal COM port whose other end is PEER
# (a command line; tools/ paths are relative to the source tree). The port reports
# modem lines like a cable unless NO_MODEM_LINES is given.
#   qv_serial_test(<test> NAME <run> FILTER <gtest filter> PEER <command> [NO_MODEM_LINES])
function(qv_serial_test test)
  cmake_parse_arguments(A "NO_MODEM_LINES" "NAME;FILTER;PEER;TIMEOUT" "" ${ARGN})
  if(NOT CMAKE_HOST_UNIX)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(modem_lines --modem-lines ${QV_SERIAL_LINE_LIB})
  if(A_NO_MODEM_LINES)
    set(modem_lines)
  endif()
  add_test(NAME ${test}.${A_NAME}
           COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-run --prefix ${QV_WINEPREFIX}
                   --peer "${PROJECT_SOURCE_DIR}/${A_PEER}" ${modem_lines}
                   $<TARGET_FILE:${test}> --gtest_filter=${A_FILTER})
  set_tests_properties(${test}.${A_NAME} PROPERTIES TIMEOUT ${A_TIMEOUT}
                       ENVIRONMENT "QV_TEST_TIMEOUT=${A_TIMEOUT};QV_SERIAL_RUN=1")
endfunction()
