# libjpeg from Debian's libjpeg-turbo source package, cross-compiled as a static
# library. tools/fetch-libjpeg unpacks the source once into a cache that later
# configure runs reuse. Defines the imported target qv_libjpeg.
include(ExternalProject)

set(QV_LIBJPEG_CACHE "" CACHE PATH "Where the libjpeg-turbo source is kept (default: the user's cache)")
set(QV_LIBJPEG_SOURCE_DIR "" CACHE PATH "An unpacked libjpeg-turbo source tree; fetched when empty")
if(NOT QV_LIBJPEG_SOURCE_DIR)
  if(NOT CMAKE_HOST_UNIX)
    message(FATAL_ERROR "Set QV_LIBJPEG_SOURCE_DIR to an unpacked libjpeg-turbo source tree")
  endif()
  set(fetch_args)
  if(QV_LIBJPEG_CACHE)
    set(fetch_args ${QV_LIBJPEG_CACHE})
  endif()
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/fetch-libjpeg ${fetch_args}
                  OUTPUT_VARIABLE libjpeg_source OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0 OR NOT EXISTS ${libjpeg_source}/CMakeLists.txt)
    message(FATAL_ERROR "tools/fetch-libjpeg failed (${fetch_result})")
  endif()
else()
  set(libjpeg_source ${QV_LIBJPEG_SOURCE_DIR})
endif()
message(STATUS "libjpeg source: ${libjpeg_source}")

set(libjpeg_prefix ${CMAKE_BINARY_DIR}/libjpeg)
set(libjpeg_build ${libjpeg_prefix}/build)
set(libjpeg_include ${libjpeg_prefix}/include)
set(libjpeg_library ${libjpeg_build}/libjpeg.a)
file(MAKE_DIRECTORY ${libjpeg_include})

set(libjpeg_launcher)
if(CCACHE_PROGRAM)
  set(libjpeg_launcher -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()

# Only the static library is built; the command-line tools and the other APIs are
# not needed. No SIMD: that would need an assembler the build does not have.
ExternalProject_Add(libjpeg_build
  SOURCE_DIR ${libjpeg_source}
  BINARY_DIR ${libjpeg_build}
  PREFIX ${libjpeg_prefix}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
             -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=${libjpeg_prefix}/install
             -DENABLE_SHARED=OFF -DENABLE_STATIC=ON
             -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JAVA=OFF
             -DCMAKE_POLICY_DEFAULT_CMP0091=NEW
             -Wno-dev
             ${libjpeg_launcher}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${libjpeg_build} --target jpeg-static
  INSTALL_COMMAND ${CMAKE_COMMAND} -E copy
                  ${libjpeg_source}/jpeglib.h ${libjpeg_source}/jerror.h
                  ${libjpeg_source}/jmorecfg.h ${libjpeg_build}/jconfig.h
                  ${libjpeg_include}
  BUILD_BYPRODUCTS ${libjpeg_library}
  LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON
  EXCLUDE_FROM_ALL ON)

add_library(qv_libjpeg STATIC IMPORTED GLOBAL)
set_target_properties(qv_libjpeg PROPERTIES IMPORTED_LOCATION ${libjpeg_library}
                      INTERFACE_INCLUDE_DIRECTORIES ${libjpeg_include})
add_dependencies(qv_libjpeg libjpeg_build)
