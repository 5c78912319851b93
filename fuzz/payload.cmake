fuzz_target(payload_fuzz SOURCES payload_fuzz_target.cpp LIBS tolvan_desktop_clipboard fw_json fw_test_backend
  FOLDERS config/endpoints framework/url framework/urlpattern framework/json framework/encoding
          framework/runtime framework/acl framework/assets framework/ipc framework/semver framework/app framework/testing native/clipboard-core
          native/desktop-clipboard
  SEEDS corpus/payload)
