unit_test(fw_posix_deep_link_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/deep_link_test.cpp
  LIBS fw_posix fw_posix_facility_test_support fw_testing PkgConfig::GIO_UNIX)
