# Writes to ROWS_FILE how many rows the Qt Test executable EXECUTABLE runs: one per data row,
# one per function without data. CTest sizes the test's time-out by it (zaruza_qt_tests).
#
#   cmake -DEXECUTABLE=<file> -DROWS_FILE=<file> [-DSLOWDOWN=<n>] -P count_test_rows.cmake
#
# Run from the build, after each link, in the environment the test runs in. -datatags only lists
# the rows: no test function runs, initTestCase neither. A listing that fails leaves a warning and
# the rows it did list, 0 at worst, so that the build goes on and the test keeps its base time-out.

if(NOT EXECUTABLE OR NOT ROWS_FILE)
  message(FATAL_ERROR "EXECUTABLE and ROWS_FILE are required")
endif()
if(NOT SLOWDOWN)
  set(SLOWDOWN 1)
endif()

# A listing takes well under a second; this bounds one that hangs in its start-up.
math(EXPR listing_timeout "20 * ${SLOWDOWN}")
execute_process(
  COMMAND "${EXECUTABLE}" -datatags
  RESULT_VARIABLE result
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  TIMEOUT ${listing_timeout})

# "Class function" or "Class function tag [__global__ tag]": anything else on stdout is not a row.
# Only the names are matched, so that a tag holding a ';' stays one row.
string(REGEX MATCHALL "\n[^ \t\n;]+ [^ \t\n;]+" rows_listed "\n${listing}")
list(LENGTH rows_listed rows)

if(NOT result STREQUAL "0")
  get_filename_component(name "${EXECUTABLE}" NAME)
  string(STRIP "${errors}" errors)
  message(WARNING "${name} -datatags ended with \"${result}\"; counting ${rows} rows, "
                  "so its CTest time-out may be short of all of them failing.\n${errors}")
endif()

file(WRITE "${ROWS_FILE}" "${rows}\n")
