fuzz_target(json_fuzz SOURCES json_fuzz_target.cpp LIBS fw_json FOLDERS framework/json
  SEEDS corpus/json)
fuzz_target(located_json_fuzz SOURCES located_json_fuzz_target.cpp LIBS fw_json
  FOLDERS framework/json SEEDS corpus/located_json)
