# The stages of a clipboard image read inside the process, on the X clipboard (run it under an X
# display with xclip); bench/clipboard_read_figures measures the real program end to end.
if(NOT TARGET tolvan_desktop_clipboard OR NOT TARGET fw_gtk OR NOT TARGET tolvan_clipboard_samples)
  return()
endif()
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
add_executable(bench_clipboard_read ${CMAKE_CURRENT_LIST_DIR}/clipboard_read.cpp)
target_link_libraries(bench_clipboard_read PRIVATE
  tolvan_desktop_clipboard tolvan_clipboard_samples fw_gtk fw_encoding PkgConfig::X11
  benchmark::benchmark)
