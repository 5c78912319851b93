unit_test(fw_gtk_deep_link_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/deep_link_test.cpp
  LIBS fw_gtk fw_gtk_facility_test_support)
