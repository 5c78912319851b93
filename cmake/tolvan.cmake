# tolvan_test(<name> SOURCES <files...> LIBS <targets...> [ENV <k=v>...] [DISPLAY])
# One GoogleTest binary per library, registered as one CTest test of that name. DISPLAY runs it
# on a virtual X display of its own, inside a D-Bus session of its own.
function(tolvan_test name)
  cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_DISPLAY)
    add_test(NAME ${name} COMMAND dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24"
                                  $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(ARG_ENV)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENV}")
  endif()
endfunction()

# Where the shared conformance data lives (web-platform-tests files): TOLVAN_TESTDATA_DIR (a cache
# variable or, at the first configure, an environment variable), else the shared folder beside
# this checkout. Tests whose data is missing skip with a message, and fail when CI=true.
if(DEFINED ENV{TOLVAN_TESTDATA_DIR})
  set(tolvan_testdata_default "$ENV{TOLVAN_TESTDATA_DIR}")
else()
  set(tolvan_testdata_default "${CMAKE_SOURCE_DIR}/../shared/testdata")
endif()
set(TOLVAN_TESTDATA_DIR "${tolvan_testdata_default}" CACHE PATH "Shared conformance data")
