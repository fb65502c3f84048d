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

# zaruza_qt_tests(LIBS ...): one Qt Test executable per test_*.cpp of the current folder,
# registered with CTest under the offscreen platform. Test file names are unique across
# the whole tree (test_settings.cpp, test_icons.cpp, ...).
function(zaruza_qt_tests)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${ZARUZA_TEST_SLOWDOWN}")  # a sanitizer build runs slower
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    if(ZARUZA_SANITIZE STREQUAL "thread")
      target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tools/thread_sanitizer_startup.cpp)
    endif()
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    add_dependencies(${name} zaruza_assets)
    add_test(NAME ${name} COMMAND ${name})
    # QtTest's own watchdog ends a test function after 5 minutes, which on a sanitizer build
    # comes before a failed wait has said what it waited for (a wait that fails waits twice
    # more, to tell whether a longer one would have done). It fires just before CTest's
    # time-out instead, so that a function that hangs still leaves its stack trace.
    math(EXPR function_timeout_ms "${ARG_TIMEOUT} * 900")
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false;QTEST_FUNCTION_TIMEOUT=${function_timeout_ms};${ZARUZA_SANITIZER_ENV}"
      TIMEOUT ${ARG_TIMEOUT})
  endforeach()
endfunction()
