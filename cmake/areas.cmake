# Test code: GoogleTest, the test support library and the test programs.
# - Line tables only (-g1: backtraces and breakpoints by line, no variables):
#   full debug information made a test source's compile about a third slower
#   and its object three times larger. The area libraries keep theirs in full.
# - Precompiled headers, made once by qv_testsupport and reused by every test
#   program: GoogleTest, the Win32 headers and the object model (win32.h) and
#   the standard containers, which took a third of a test source's compile time.
#   Win32's macros (windows.h) are thereby defined in every test source.
# - No -Warray-bounds and -Wstringop-*: with precompiled headers, GCC 12 reports
#   false ones inside the standard strings' copies (a string made from a short
#   literal) that it does not report without them. The area libraries keep them.
function(qv_test_code target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-g1 -Wno-array-bounds
                         -Wno-stringop-overread -Wno-stringop-overflow>)
endfunction()

function(qv_test_precompiled_headers target)
  qv_test_code(${target})
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> [["framework/rtl/win32.h"]] <algorithm>
                            <functional> <map> <memory> <string> <vector>)
endfunction()

# A test program's sources compile in batches of QV_TEST_UNITY_BATCH (1: none),
# each one translation unit that includes them in turn: the headers every test
# source reads beyond the precompiled ones, and the templates and inline
# functions they instantiate, are compiled once per batch instead of once per
# source. Batches of 8 took about as much CPU as batches of 16 or one batch of
# all sources, and leave the two cores of a small machine more units to share.
# Names local to a source (anonymous namespace, static) must therefore differ
# between the sources of one test program (an overload would not clash, but a
# call could take the other source's helper), and a `using namespace` at file
# scope reaches the sources after it in its batch. GCC's -Wsubobject-linkage (a class with a
# base from an anonymous namespace, defined in an included file) holds for every
# test fixture there and is off.
set(QV_TEST_UNITY_BATCH 8 CACHE STRING "Sources per translation unit of a test program (0: all, 1: none)")

# An area library's sources compile in batches of QV_AREA_UNITY_BATCH (1: none)
# in the same way: a library source spends most of its compile on the framework's
# headers and their templates, and batches of 8 took a third of the CPU (editors:
# 122 s against 388 s). The same rules hold as for the test programs: names local
# to a source differ from those of the other sources of its area (a helper two
# sources share lives in a header of the area), macros defined in a source are
# #undef'd or named for it, and a `using namespace` reaches the sources after it
# in its batch; -Wsubobject-linkage is off as well (a class of one source with a
# member whose type is in that source's anonymous namespace). Start-up order does
# not change: the batches keep the sources' order, so static initialisers run in
# the order they did, and units start by their keys (QV_UNIT), not by file.
set(QV_AREA_UNITY_BATCH 8 CACHE STRING "Sources per translation unit of an area library (0: all, 1: none)")

# TARGET's sources in unity batches of BATCH (QV_TEST_UNITY_BATCH or QV_AREA_UNITY_BATCH).
function(qv_unity target batch)
  if(NOT batch EQUAL 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()

# Form files (*.form) compiled in as RCDATA resources named by the class on their
# first `object`/`inherited`/`inline` line. The generated .rc goes to the target's
# sources with SCOPE (INTERFACE for a library: resources in a static library would
# be dropped by the linker, so every program using it compiles them in).
function(qv_form_resources target scope)
  file(GLOB_RECURSE forms CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.form)
  if(NOT forms)
    return()
  endif()
  set(lines "// Generated from the form files of ${target}.\n")
  foreach(form IN LISTS forms)
    # Copying makes CMake re-run, and so regenerate this file, when a form changes.
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${form})
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/forms/${relative})
    configure_file(${form} ${copy} COPYONLY)
    file(STRINGS ${form} head REGEX "(object|inherited|inline)[ \t]+[A-Za-z_0-9]+[ \t]*:" LIMIT_COUNT 1)
    string(REGEX MATCH ":[ \t]*([A-Za-z_][A-Za-z_0-9]*)" matched "${head}")
    if(NOT CMAKE_MATCH_1)
      message(FATAL_ERROR "${form}: no `object Name: TClass` line")
    endif()
    file(MD5 ${form} digest)
    string(APPEND lines "${CMAKE_MATCH_1} RCDATA \"${copy}\" // ${digest}\n")
  endforeach()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_forms.rc)
  file(CONFIGURE OUTPUT ${rc} CONTENT "${lines}" @ONLY)
  if(scope STREQUAL "INTERFACE")
    # Only programs take an area's forms: a library that links the area must not
    # carry a second copy of them.
    target_sources(${target} INTERFACE $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${rc}>)
  else()
    target_sources(${target} ${scope} ${rc})
  endif()
endfunction()

# Our area libraries are linked whole: classes, form resources and start-up steps
# are found by name at run time, so an object file that no code names must not be
# dropped by the linker. Sets OUT to LIBS with every area library marked so.
function(qv_link_whole out)
  set(result)
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      get_target_property(is_area ${lib} QV_AREA)
      if(is_area)
        set(lib "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
      endif()
    endif()
    list(APPEND result "${lib}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# One static library per area; its sources are the area's .cpp files.
#   qv_area(<name> DEPENDS <libs...> [SYSTEM_LIBS <win32 libs...>])
function(qv_area name)
  cmake_parse_arguments(A "" "" "DEPENDS;SYSTEM_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.rc)
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES QV_AREA TRUE)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  qv_link_whole(depends ${A_DEPENDS})
  target_link_libraries(${name} PUBLIC qv_options ${depends} ${A_SYSTEM_LIBS})
  qv_unity(${name} ${QV_AREA_UNITY_BATCH})
  qv_form_resources(${name} INTERFACE)
endfunction()

# What a test's command starts with: on Linux, Wine in a prefix of the test's own
# (no Wine server, so no cursor, focus or foreground window, is shared with a test
# running beside it), copied from one template prefix initialised once; with
# MANAGED, on a display of its own with a window manager (openbox, or the one
# WINDOW_MANAGER names). No entry reaches the
# machine's serial ports (Wine finds none, tools/port-search.c): its COM ports
# are pseudo-terminals of its own, PORTS (numbers, the first the peer's in a
# serial run), else COM1 alone, so that the program's default port opens in
# every entry and entries side by side never share a device.
#   qv_test_runner(<out> <name> [MANAGED [WINDOW_MANAGER <name>]] [PORTS <n>...])
function(qv_test_runner out name)
  cmake_parse_arguments(A "MANAGED" "WINDOW_MANAGER" "PORTS" ${ARGN})
  set(runner)
  if(CMAKE_HOST_UNIX)
    set(prefixes ${CMAKE_BINARY_DIR}/test-wineprefix)
    set(manager --no-window-manager)
    if(A_MANAGED)
      set(manager --window-manager)
      if(A_WINDOW_MANAGER)
        set(manager --window-manager=${A_WINDOW_MANAGER})
      endif()
    endif()
    if(NOT A_PORTS)
      set(A_PORTS 1)
    endif()
    list(JOIN A_PORTS "," ports)
    set(runner ${PROJECT_SOURCE_DIR}/tools/wine-run ${manager}
        --copy-of ${prefixes}/template --prefix ${prefixes}/${name}
        --ports ${ports} --port-search ${QV_PORT_SEARCH_LIB})
  endif()
  set(${out} ${runner} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per area, registered with CTest.
#   qv_test(<name> [TIMEOUT <s>] DEPENDS <libs...> [RUNS <run>[/<shards>] <gtest filter> ...]
#           [SHARDS <n>])
# Without RUNS the program's suites run as one CTest entry, <name>. With RUNS they
# run as entries that `ctest -j` runs side by side, each in a prefix of its own:
# <name>.<run> the suites its filter names (SuiteTest.*, patterns joined by ':'),
# and <name>.others every suite that no filter names, so a suite added later runs
# there until a filter names it. A test added to a suite runs with its suite. A
# run with /<shards> is that many entries, <name>.<run>.1 and on, that share its
# tests among them (GoogleTest's sharding: every test in one of them). SHARDS
# shares the rest, <name> or <name>.others, among <n> entries in the same way.
function(qv_test name)
  cmake_parse_arguments(A "" "TIMEOUT;SHARDS" "DEPENDS;RUNS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.rc)
  # Tests run with the program's manifest, so controls look and behave as in the
  # program; every test program also sweeps the classes it links for wrong
  # published defaults.
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/cmake/test_manifest.rc
                 ${PROJECT_SOURCE_DIR}/tests/support/published_defaults_test.cpp)
  qv_link_whole(depends ${A_DEPENDS})
  target_link_libraries(${name} PRIVATE qv_options qv_fault_report qv_testsupport ${depends})
  qv_test_code(${name})
  target_precompile_headers(${name} REUSE_FROM qv_testsupport)
  qv_unity(${name} ${QV_TEST_UNITY_BATCH})
  qv_form_resources(${name} PRIVATE)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # Suites named Serial* need a peer on a serial line and run in qv_serial_test runs;
  # suites named Spooled* need a print server and run in qv_print_test runs; suites
  # named Managed* need a window manager and run in qv_managed_test runs. The
  # other runs reach no print server, so the spooler lists no printer.
  set(special Serial*:Spooled*:Managed*)
  set(runs ${A_RUNS})
  list(LENGTH runs count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "qv_test(${name}): RUNS takes pairs of a run name and a filter")
  endif()
  set(named)
  set(entries)
  while(runs)
    list(POP_FRONT runs run filter)
    string(APPEND named ":${filter}")
    set(shards 1)
    if(run MATCHES "^([A-Za-z0-9_]+)/([0-9]+)$")
      set(run ${CMAKE_MATCH_1})
      set(shards ${CMAKE_MATCH_2})
    endif()
    _qv_add_test_runs(${name} ${name}.${run} ${A_TIMEOUT} "${filter}-${special}" ${shards} entries)
  endwhile()
  set(rest ${name})
  if(count)
    set(rest ${name}.others)
  endif()
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  _qv_add_test_runs(${name} ${rest} ${A_TIMEOUT} "-${special}${named}" ${A_SHARDS} entries)
  # A program split into entries is a long one: they start first while CTest has
  # no times of its own yet (a fresh checkout).
  list(LENGTH entries split)
  if(split GREATER 1)
    set_tests_properties(${entries} PROPERTIES COST ${A_TIMEOUT})
  endif()
endfunction()

# The name of shard SHARD of SHARDS of entry ENTRY (ENTRY.SHARD, or ENTRY alone
# when it is not split) and the environment that gives GoogleTest its share.
function(_qv_shard entry shard shards name_out environment_out)
  set(name ${entry})
  set(environment)
  if(shards GREATER 1)
    set(name ${entry}.${shard})
    math(EXPR index "${shard} - 1")
    set(environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
  endif()
  set(${name_out} ${name} PARENT_SCOPE)
  set(${environment_out} ${environment} PARENT_SCOPE)
endfunction()

# The CTest entry ENTRY of test program TEST, or with SHARDS over 1 the entries
# ENTRY.1 and on that share its tests: the suites FILTER names, without a serial
# peer, print server or window manager. Appends the entries' names to ENTRIES_OUT.
function(_qv_add_test_runs test entry timeout filter shards entries_out)
  set(names)
  foreach(shard RANGE 1 ${shards})
    _qv_shard(${entry} ${shard} ${shards} name share)
    set(environment QV_TEST_TIMEOUT=${timeout} CUPS_SERVER=${QV_NO_PRINT_SERVER} ${share})
    qv_test_runner(runner ${name})
    add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${test}> --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${environment}")
    list(APPEND names ${name})
  endforeach()
  set(${entries_out} ${${entries_out}} ${names} PARENT_SCOPE)
endfunction()

# A run of nowhere for print clients: no server answers on this socket.
set(QV_NO_PRINT_SERVER ${CMAKE_BINARY_DIR}/no-print-server/cups.sock)

# An extra run of an area's test executable against a private print server
# (tools/print-server) with PDF queues: the suites matching FILTER run with the
# queues named, DEFAULT (when given) the server's default one.
#   qv_print_test(<test> NAME <run> FILTER <gtest filter> QUEUES <names...> [DEFAULT <name>])
function(qv_print_test test)
  cmake_parse_arguments(A "" "NAME;FILTER;DEFAULT;TIMEOUT" "QUEUES" ${ARGN})
  if(NOT CMAKE_HOST_UNIX)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(queues)
  foreach(queue IN LISTS A_QUEUES)
    list(APPEND queues --queue ${queue})
  endforeach()
  if(A_DEFAULT)
    list(APPEND queues --default ${A_DEFAULT})
  endif()
  qv_test_runner(runner ${test}.${A_NAME})
  add_test(NAME ${test}.${A_NAME}
           COMMAND ${PROJECT_SOURCE_DIR}/tools/print-server --dir ${CMAKE_BINARY_DIR}/print-server/${test}.${A_NAME}
                   ${queues} -- ${runner} $<TARGET_FILE:${test}> --gtest_filter=${A_FILTER})
  set_tests_properties(${test}.${A_NAME} PROPERTIES TIMEOUT ${A_TIMEOUT} SKIP_RETURN_CODE 77
                       ENVIRONMENT "QV_TEST_TIMEOUT=${A_TIMEOUT}")
endfunction()

# An extra run of an area's test executable under a window manager (openbox, or
# the one WINDOW_MANAGER names, xfwm4, on a display of the run's own,
# tools/wine-run --window-manager): the suites matching
# FILTER, which click through the window manager as the user does. With SHARDS
# over 1 the run is that many entries, <test>.<run>.1 and on, that share its
# tests among them, each with a display and window manager of its own.
#   qv_managed_test(<test> NAME <run> FILTER <gtest filter> [SHARDS <n>] [WINDOW_MANAGER <name>])
function(qv_managed_test test)
  cmake_parse_arguments(A "" "NAME;FILTER;TIMEOUT;SHARDS;WINDOW_MANAGER" "" ${ARGN})
  if(NOT CMAKE_HOST_UNIX)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  foreach(shard RANGE 1 ${A_SHARDS})
    _qv_shard(${test}.${A_NAME} ${shard} ${A_SHARDS} name share)
    set(environment QV_TEST_TIMEOUT=${A_TIMEOUT} CUPS_SERVER=${QV_NO_PRINT_SERVER} ${share})
    set(manager)
    if(A_WINDOW_MANAGER)
      set(manager WINDOW_MANAGER ${A_WINDOW_MANAGER})
    endif()
    qv_test_runner(runner ${name} MANAGED ${manager})
    add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${test}> --gtest_filter=${A_FILTER})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${environment}")
  endforeach()
endfunction()

# An extra run of an area's test executable against a serial peer: the suites
# matching FILTER run with a pseudo-terminal COM port whose other end is PEER
# (a command line; tools/ paths are relative to the source tree) as COM10,
# beside a silent COM1. The port reports modem lines like a cable unless
# NO_MODEM_LINES is given. PORTS (numbers) makes the run's pseudo-terminals
# exactly those COM ports instead, the peer (if any) on the first. With SHARDS
# over 1 the run is that many entries, <test>.<run>.1 and on, that share its
# tests among them, each with a line and peer of its own.
#   qv_serial_test(<test> NAME <run> FILTER <gtest filter> [PEER <command>] [PORTS <n>...]
#                  [NO_MODEM_LINES] [SHARDS <n>])
function(qv_serial_test test)
  cmake_parse_arguments(A "NO_MODEM_LINES" "NAME;FILTER;PEER;TIMEOUT;SHARDS" "PORTS" ${ARGN})
  if(NOT CMAKE_HOST_UNIX)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(line)
  if(A_PEER)
    list(APPEND line --peer "${PROJECT_SOURCE_DIR}/${A_PEER}")
  endif()
  if(NOT A_NO_MODEM_LINES)
    list(APPEND line --modem-lines ${QV_SERIAL_LINE_LIB})
  endif()
  if(NOT A_PORTS AND A_PEER)
    set(A_PORTS 10 1)
  endif()
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  foreach(shard RANGE 1 ${A_SHARDS})
    _qv_shard(${test}.${A_NAME} ${shard} ${A_SHARDS} name share)
    set(environment QV_TEST_TIMEOUT=${A_TIMEOUT} QV_SERIAL_RUN=1 ${share})
    qv_test_runner(runner ${name} PORTS ${A_PORTS})
    add_test(NAME ${name} COMMAND ${runner} ${line} $<TARGET_FILE:${test}> --gtest_filter=${A_FILTER})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${environment}")
  endforeach()
endfunction()

# Our targets under DIR and its subdirectories (libraries and programs only).
function(qv_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    qv_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(ours)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(source_dir ${target} SOURCE_DIR)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${source_dir} inside)
    if(inside AND type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      list(APPEND ours ${target})
    endif()
  endforeach()
  set(${out} ${ours} PARENT_SCOPE)
endfunction()

# What TARGET links directly, by name (an area linked whole is named as itself).
function(qv_direct_links target out)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links)
    set(links)
  endif()
  set(names)
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_LIBRARY:[A-Z_]+,(.*)>$" "\\1" link "${link}")
    list(APPEND names ${link})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Writes the link graph of our targets to FILE for tools/check-includes: per
# target its folder and type, its source files and the targets it links directly.
#   target <name> <folder> <STATIC_LIBRARY or EXECUTABLE>
#   source <name> <file>
#   link <name> <linked target>
# Folders and files are relative to the source tree.
function(qv_write_link_graph file)
  qv_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(lines "# Link graph of the build, written by CMake; read by tools/check-includes.\n")
  foreach(target IN LISTS targets)
    get_target_property(source_dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${source_dir})
    if(folder STREQUAL "")
      set(folder .)
    endif()
    get_target_property(type ${target} TYPE)
    string(APPEND lines "target ${target} ${folder} ${type}\n")
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${source} inside)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${source} generated)
      if(inside AND NOT generated)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
        string(APPEND lines "source ${target} ${relative}\n")
      endif()
    endforeach()
    qv_direct_links(${target} links)
    foreach(link IN LISTS links)
      if(link IN_LIST targets)
        string(APPEND lines "link ${target} ${link}\n")
      endif()
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${lines}" @ONLY)
endfunction()
