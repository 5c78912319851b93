# Where the conformance data lives (web-platform-tests files): CONFORMANCE_DATA_DIR (a cache
# variable or, at the first configure, an environment variable), else the copy in this repository.
# Tests whose data is missing skip with a message, and fail when CI=true.
if(DEFINED ENV{CONFORMANCE_DATA_DIR})
  set(conformance_data_default "$ENV{CONFORMANCE_DATA_DIR}")
else()
  set(conformance_data_default "${CMAKE_SOURCE_DIR}/tests/data")
endif()
set(CONFORMANCE_DATA_DIR "${conformance_data_default}" CACHE PATH "Conformance data")
