fuzz_target(url_fuzz SOURCES url_fuzz_target.cpp LIBS fw_url FOLDERS framework/url SEEDS corpus/url)
