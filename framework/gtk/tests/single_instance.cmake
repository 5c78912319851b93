unit_test(fw_gtk_single_instance_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/single_instance_test.cpp
  LIBS fw_gtk fw_gtk_facility_test_support)
