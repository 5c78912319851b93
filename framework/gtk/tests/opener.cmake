unit_test(fw_gtk_opener_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/opener_test.cpp
  LIBS fw_gtk fw_posix_facility_test_support)
