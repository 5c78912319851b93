# The launch record reader is compiled in here: the rest of its folder needs GIO.
tolvan_fuzz(launch_message_fuzz
  SOURCES launch_message_fuzz_target.cpp ${CMAKE_SOURCE_DIR}/framework/posix/single_instance_message.cpp
  LIBS fw_base FOLDERS framework/base SEEDS corpus/launch_message)
tolvan_fuzz(deep_link_fuzz
  SOURCES deep_link_fuzz_target.cpp
  LIBS tolvan_desktop_auth fw_json
  FOLDERS config/endpoints framework/url framework/urlpattern framework/json framework/runtime
          framework/acl framework/assets framework/ipc framework/app native/desktop-auth
  SEEDS corpus/deep_link)
