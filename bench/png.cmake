if(NOT TARGET tolvan_clipboard_samples)
  return()
endif()
add_executable(bench_png ${CMAKE_CURRENT_LIST_DIR}/bench_png.cpp)
target_link_libraries(bench_png PRIVATE tolvan_clipboard_core tolvan_clipboard_samples
  fw_image_libpng_reference)
