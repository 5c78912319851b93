fuzz_target(acl_glob_fuzz SOURCES acl_glob_fuzz_target.cpp LIBS fw_acl
  FOLDERS framework/url framework/urlpattern framework/acl SEEDS corpus/acl_glob)
