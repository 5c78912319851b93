# Browser sign-in: the start handed to the system browser, and the callback on both roads.
foreach(what start start_no_browser cold_road warm_road warm_other_host injection)
  e2e_test(signin_${what} 90 ${e2e_program})
endforeach()
