fuzz_target(png_decode_fuzz SOURCES png_decode_fuzz_target.cpp LIBS tolvan_clipboard_core
  FOLDERS framework/image native/clipboard-core SEEDS corpus/png_decode)
fuzz_target(png_round_trip_fuzz SOURCES png_round_trip_fuzz_target.cpp LIBS tolvan_clipboard_core
  FOLDERS framework/image native/clipboard-core SEEDS corpus/png_round_trip)
fuzz_target(png_differential_fuzz SOURCES png_differential_fuzz_target.cpp
  LIBS fw_image fw_image_libpng_reference FOLDERS framework/image SEEDS corpus/png_decode)
