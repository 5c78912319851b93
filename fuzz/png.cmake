fuzz_target(png_decode_fuzz SOURCES png_decode_fuzz_target.cpp LIBS tolvan_clipboard_core
  FOLDERS native/clipboard-core SEEDS corpus/png_decode)
fuzz_target(png_round_trip_fuzz SOURCES png_round_trip_fuzz_target.cpp LIBS tolvan_clipboard_core
  FOLDERS native/clipboard-core SEEDS corpus/png_round_trip)
