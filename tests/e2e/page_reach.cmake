# What pages can reach: no script dialog shows, no link opens a window or the browser, only the top
# frame's navigations reach the navigation handler, and embedded-page rights stay with our pages.
foreach(what dialogs navigation native_info)
  e2e_test(page_${what} 90 ${e2e_program})
endforeach()
