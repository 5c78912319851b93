unit_test(fw_gtk_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
  LIBS fw_gtk fw_testing DISPLAY)
