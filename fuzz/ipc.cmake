fuzz_target(page_call_fuzz SOURCES ipc_fuzz_target.cpp LIBS fw_ipc
  FOLDERS framework/url framework/urlpattern framework/json framework/runtime framework/acl framework/assets
          framework/ipc framework/semver framework/app
  SEEDS corpus/page_call)
