# Release updates: the triggers, the check against the loopback release service, the dialogs
# answered over AT-SPI, the installer run and the restart.
foreach(what menu offer navigation responsive install install_failures)
  e2e_test(update_${what} 120 ${e2e_program})
endforeach()
