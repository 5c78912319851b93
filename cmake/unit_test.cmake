# unit_test(<name> SOURCES <files...> LIBS <targets...> [ENV <k=v>...] [DISPLAY])
# One GoogleTest binary per library, registered as one CTest test of that name. DISPLAY runs it
# on a virtual X display of its own, inside a D-Bus session of its own.
function(unit_test name)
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
