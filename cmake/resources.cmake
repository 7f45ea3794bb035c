# One numbering of resources across the areas. The linker cannot merge two
# resources of one type, number and language, and a program links several
# areas, so every area that carries numbered resources numbers them in a range
# of its own. Programs number theirs below 1000: the manifest is 1 and the
# resource compiler numbers an ICON's images from 1.
#
# Cursors need more: GNU ld (2.40) crashes merging cursor images (resource type
# 1) from two objects, whatever their numbers. So an area's cursors are not
# compiled into its library: each program compiles the cursors of every area it
# links in one resource object of its own (qv_program_cursor_resources).
#
# tools/check-resources (the CTest test resource_check) fails on two equal
# resources in one program, on cursor images of one program in two objects,
# and on a number outside its area's range.
set(QV_RESOURCE_RANGES
    qv_grid 1000 1999
    qv_foundation 2000 2999
    qv_editcore 4000 4999
    qv_editors 5000 5999
    qv_report 9000 9999)

# The range of TARGET's resource numbers: FIRST_OUT and LAST_OUT, empty without one.
function(qv_resource_range target first_out last_out)
  set(ranges ${QV_RESOURCE_RANGES})
  set(first)
  set(last)
  while(ranges)
    list(POP_FRONT ranges name low high)
    if(name STREQUAL target)
      set(first ${low})
      set(last ${high})
    endif()
  endwhile()
  set(${first_out} ${first} PARENT_SCOPE)
  set(${last_out} ${last} PARENT_SCOPE)
endfunction()

# On Linux the system's Python, the one tools/setup installs, never a version
# manager's shim first on the PATH; set as a plain variable, so that a build
# folder whose cache once found the PATH's keeps no such entry in use. On
# Windows the PATH's.
if(CMAKE_HOST_UNIX)
  set(QV_PYTHON /usr/bin/python3)
  if(NOT EXISTS ${QV_PYTHON})
    message(FATAL_ERROR "${QV_PYTHON} is missing: run tools/setup, which installs it")
  endif()
else()
  find_program(QV_PYTHON NAMES python3 python REQUIRED)
endif()

# Cursor files of TARGET made into named cursor resources whose images are
# numbered from FIRST, inside the target's range (tools/cursor-resources: the
# resource compiler's CURSOR statement would number them from 1 in every area).
# Every program that links TARGET compiles them (qv_program_cursor_resources).
#   qv_cursor_resources(<target> FIRST <number> CURSORS <name> <file> [<name> <file>...])
function(qv_cursor_resources target)
  cmake_parse_arguments(A "" "FIRST" "CURSORS" ${ARGN})
  qv_resource_range(${target} low high)
  if(NOT low)
    message(FATAL_ERROR "${target}: no resource range in QV_RESOURCE_RANGES (cmake/resources.cmake)")
  endif()
  if(A_FIRST LESS low OR A_FIRST GREATER high)
    message(FATAL_ERROR "${target}: cursor numbers from ${A_FIRST} outside its range ${low}-${high}")
  endif()
  set(arguments)
  set(cursors ${A_CURSORS})
  while(cursors)
    list(POP_FRONT cursors name file)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    list(APPEND arguments "${name}=${file}")
  endwhile()
  set(tool ${PROJECT_SOURCE_DIR}/tools/cursor-resources)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tool})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_cursors)
  execute_process(COMMAND ${QV_PYTHON} -I ${tool} ${dir} cursors.rc ${A_FIRST} ${high} ${arguments}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${target}: its cursor resources could not be made")
  endif()
  set_target_properties(${target} PROPERTIES QV_CURSOR_SCRIPT ${dir}/cursors.rc)
endfunction()

# Gives every program of ours that links areas with cursors one resource script
# including the cursor scripts of all of them (see the top of this file).
# Called once all targets exist.
function(qv_program_cursor_resources)
  qv_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(program IN LISTS targets)
    get_target_property(type ${program} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    set(linked)
    set(pending ${program})
    while(NOT "${pending}" STREQUAL "")
      list(POP_FRONT pending target)
      if(target IN_LIST linked OR NOT TARGET ${target})
        continue()
      endif()
      list(APPEND linked ${target})
      qv_direct_links(${target} links)
      list(APPEND pending ${links})
    endwhile()
    set(lines "// Generated: the cursors of the areas ${program} links, in one resource object.\n")
    set(scripts 0)
    foreach(target IN LISTS linked)
      get_target_property(script ${target} QV_CURSOR_SCRIPT)
      if(script)
        # The digest makes this script change, and so be compiled again, with the one it includes.
        file(MD5 ${script} digest)
        string(APPEND lines "#include \"${script}\"  // ${digest}\n")
        math(EXPR scripts "${scripts} + 1")
      endif()
    endforeach()
    if(scripts GREATER 0)
      set(rc ${CMAKE_BINARY_DIR}/program_cursors/${program}.rc)
      file(CONFIGURE OUTPUT ${rc} CONTENT "${lines}" @ONLY)
      target_sources(${program} PRIVATE ${rc})
    endif()
  endforeach()
endfunction()

# Writes FILE for tools/check-resources: the ranges, and per target of ours its
# object files (what links what it reads from the link graph).
function(qv_write_resource_objects file)
  qv_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(lines "# Resource numbering and objects of the build, written by CMake; read by tools/check-resources.\n")
  set(ranges ${QV_RESOURCE_RANGES})
  while(ranges)
    list(POP_FRONT ranges name low high)
    string(APPEND lines "range ${name} ${low} ${high}\n")
  endwhile()
  foreach(target IN LISTS targets)
    string(APPEND lines "objects ${target} $<TARGET_OBJECTS:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${lines}")
endfunction()
