# The page initialisation script and the command bridge, seen from pages of the real program.
e2e_test(bridge_globals 90 ${e2e_program})
e2e_test(bridge_access 90 ${e2e_program})
e2e_test(bridge_forging 90 ${e2e_program})
