# zaruza_library(NAME [QT] LIBS ...): a static library made of every .cpp/.h in the
# current folder (sub-folders are separate libraries).
function(zaruza_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# zaruza_qt_tests(LIBS ... [TIMEOUT s] [ROW_CEILING s]): one Qt Test executable per test_*.cpp
# of the current folder, registered with CTest under the offscreen platform. Test file names are
# unique across the whole tree (test_settings.cpp, test_icons.cpp, ...).
#
# Time-outs are in seconds at a normal build's pace; a sanitizer build scales them by
# ZARUZA_TEST_SLOWDOWN, as the tests scale their waits. TIMEOUT (120) is what a passing run
# needs. A failing row ends at its first failed wait, and ROW_CEILING is the longest one a row
# of the folder can fail at: 60 by default, for the longest waits outside the TRY_ macros
# (seeding a simulated machine, a gaming session's run), three times the hang ceiling of a
# TRY_ wait (20 s, tests/tools/patience.h). CTest's
# time-out, TIMEOUT + rows * ROW_CEILING, holds every row failing so: a fault that fails many
# rows reports each of them rather than a time-out. The rows are counted after each link and
# read when CTest runs, so the time-out follows the rows as they are added.
function(zaruza_qt_tests)
  cmake_parse_arguments(ARG "" "TIMEOUT;ROW_CEILING" "LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_ROW_CEILING)
    set(ARG_ROW_CEILING 60)
  endif()
  # The sanitizer's entries join the test's environment as they are, ':' and '=' included.
  set(sanitizer_env "")
  foreach(entry IN LISTS ZARUZA_SANITIZER_ENV)
    string(APPEND sanitizer_env " [==[${entry}]==]")
  endforeach()
  set(ctest_template_file ${CMAKE_SOURCE_DIR}/cmake/qt_test.ctest.in)
  file(READ ${ctest_template_file} ctest_template)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ctest_template_file})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    if(ZARUZA_SANITIZE STREQUAL "thread")
      target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tools/thread_sanitizer_startup.cpp)
    endif()
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    add_dependencies(${name} zaruza_assets)

    # Its rows, listed in the environment it runs in.
    set(rows_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.rows)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${ZARUZA_SANITIZER_ENV}
        ${CMAKE_COMMAND} -DEXECUTABLE=$<TARGET_FILE:${name}> -DROWS_FILE=${rows_file}
          -DSLOWDOWN=${ZARUZA_TEST_SLOWDOWN} -P ${CMAKE_SOURCE_DIR}/cmake/count_test_rows.cmake
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      VERBATIM)

    # QtTest's watchdog (QTEST_FUNCTION_TIMEOUT, 5 minutes unless set) counts all the rows of
    # a function together. It fires a tenth of TIMEOUT before CTest's time-out whatever the
    # rows: after every row has failed, yet in time for a function that hangs to leave its
    # stack trace. CTest reads a folder's TEST_INCLUDE_FILES before its add_test lines and
    # takes property values as written, so the included file registers the test itself, with
    # the rows of the last build (none before the first).
    set(base ${ARG_TIMEOUT})
    set(row_ceiling ${ARG_ROW_CEILING})
    set(slowdown ${ZARUZA_TEST_SLOWDOWN})
    set(working_directory ${CMAKE_CURRENT_BINARY_DIR})
    string(CONFIGURE "${ctest_template}" ctest_script @ONLY)
    set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.ctest.cmake)
    file(GENERATE OUTPUT ${ctest_file} CONTENT "${ctest_script}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${ctest_file})
  endforeach()
endfunction()
