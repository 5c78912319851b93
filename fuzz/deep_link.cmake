# The launch record reader is compiled in here: the rest of its folder needs GIO.
fuzz_target(launch_message_fuzz
  SOURCES launch_message_fuzz_target.cpp ${CMAKE_SOURCE_DIR}/framework/posix/single_instance_message.cpp
  LIBS fw_base FOLDERS framework/base SEEDS corpus/launch_message)
fuzz_target(deep_link_fuzz
  SOURCES deep_link_fuzz_target.cpp
  LIBS tolvan_desktop_auth fw_json
  FOLDERS config/endpoints framework/url framework/urlpattern framework/json framework/runtime
          framework/acl framework/assets framework/ipc framework/semver framework/app native/desktop-auth
  SEEDS corpus/deep_link)
