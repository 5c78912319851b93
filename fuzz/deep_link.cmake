# The launch record and the deep-link configuration readers are compiled in here: the rest of
# their folder is the GTK back end.
fuzz_target(launch_message_fuzz
  SOURCES launch_message_fuzz_target.cpp ${CMAKE_SOURCE_DIR}/framework/gtk/single_instance_message.cpp
  LIBS fw_base FOLDERS framework/base SEEDS corpus/launch_message)
fuzz_target(deep_link_fuzz
  SOURCES deep_link_fuzz_target.cpp ${CMAKE_SOURCE_DIR}/framework/gtk/deep_link_config.cpp
  LIBS tolvan_desktop_auth fw_json
  FOLDERS config/endpoints framework/url framework/urlpattern framework/json framework/runtime
          framework/acl framework/assets framework/ipc framework/semver framework/app native/desktop-auth
  SEEDS corpus/deep_link)
