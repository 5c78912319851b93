# The page initialisation script and the command bridge, seen from pages of the real program.
e2e_test(bridge_globals 90 ${e2e_program})
e2e_test(bridge_access 90 ${e2e_program})
e2e_test(bridge_forging 90 ${e2e_program})

# Embedded pages: the program's only one leaves at once, so a host of the tests' own shows theirs.
if(NOT TARGET tolvan-bridge-host)
  add_subdirectory(bridge_host)
endif()
e2e_test(bridge_local 60 $<TARGET_FILE:tolvan-bridge-host>)
e2e_test(bridge_reading 60 $<TARGET_FILE:tolvan-bridge-host>)
