# A pattern that takes exponential time to construct or match is a finding: 2 s per input.
fuzz_target(urlpattern_fuzz SOURCES urlpattern_fuzz_target.cpp LIBS fw_urlpattern
  FOLDERS framework/url framework/urlpattern SEEDS corpus/urlpattern
  ARGS -timeout=2 -max_len=4096)
# The component matchers against PCRE2 running the generated regular expression.
fuzz_target(urlpattern_matcher_fuzz SOURCES urlpattern_matcher_fuzz_target.cpp LIBS fw_urlpattern
  FOLDERS framework/url framework/urlpattern SEEDS corpus/urlpattern_matcher
  ARGS -timeout=2 -max_len=512)
