fuzz_target(json_fuzz SOURCES json_fuzz_target.cpp LIBS fw_json FOLDERS framework/json
  SEEDS corpus/json)
