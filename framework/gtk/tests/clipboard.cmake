# The system clipboard on a real X display, with xclip and a GTK program of ours as the peers.
find_package(ZLIB REQUIRED)

add_executable(clipboard_dual_owner ${CMAKE_CURRENT_LIST_DIR}/clipboard_dual_owner.cpp)
target_link_libraries(clipboard_dual_owner PRIVATE PkgConfig::GTK_STACK)

add_executable(clipboard_incr_owner ${CMAKE_CURRENT_LIST_DIR}/clipboard_incr_owner.cpp)
target_link_libraries(clipboard_incr_owner PRIVATE PkgConfig::X11)

add_library(fw_gtk_clipboard_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/clipboard_peers.cpp)
target_link_libraries(fw_gtk_clipboard_test_support PUBLIC fw_gtk GTest::gtest PkgConfig::GTK_STACK
  PRIVATE PkgConfig::X11)
target_compile_definitions(fw_gtk_clipboard_test_support
  PRIVATE FW_CLIPBOARD_DUAL_OWNER="$<TARGET_FILE:clipboard_dual_owner>"
          FW_CLIPBOARD_INCR_OWNER="$<TARGET_FILE:clipboard_incr_owner>")
add_dependencies(fw_gtk_clipboard_test_support clipboard_dual_owner clipboard_incr_owner)

unit_test(fw_gtk_clipboard_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/clipboard_test.cpp
  LIBS fw_gtk fw_gtk_clipboard_test_support ZLIB::ZLIB
  DISPLAY)
