# Configures the tree as one builds the benchmarks alone, with the tests off, and builds what
# the benchmarks take from tests/ (the stand-in programs in tests/tools): nothing of that may
# need the test build.
#
#   cmake -DSOURCE_DIR=<tree> -DBINARY_DIR=<scratch folder> -DGENERATOR=<generator>
#         -DMAKE_PROGRAM=<make program> -P check_bench_only_build.cmake

foreach(required SOURCE_DIR BINARY_DIR GENERATOR MAKE_PROGRAM)
  if(NOT ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${BINARY_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BINARY_DIR}" -G "${GENERATOR}"
          -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_BUILD_TYPE=Release
          -DZARUZA_BUILD_TESTS=OFF -DZARUZA_BUILD_BENCH=ON
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the tree does not configure with the tests off and the benchmarks on")
endif()

# Every target of that folder, as the benchmark build defines them.
if(GENERATOR MATCHES "Ninja")
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}" --target tests/tools/all
                  RESULT_VARIABLE built)
else()
  execute_process(COMMAND "${MAKE_PROGRAM}" -C "${BINARY_DIR}/tests/tools" RESULT_VARIABLE built)
endif()
if(NOT built EQUAL 0)
  message(FATAL_ERROR "what the benchmarks take from tests/tools does not build without the tests")
endif()
file(REMOVE_RECURSE "${BINARY_DIR}")
message(STATUS "the benchmarks' share of tests/ builds with the tests off")
