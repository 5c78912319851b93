unit_test(fw_posix_single_instance_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/single_instance_test.cpp
  LIBS fw_posix fw_posix_facility_test_support fw_testing)
