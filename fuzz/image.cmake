fuzz_target(bmp_decode_fuzz SOURCES bmp_decode_fuzz_target.cpp LIBS fw_image
  FOLDERS framework/image SEEDS corpus/bmp_decode)
fuzz_target(clipboard_image_read_fuzz SOURCES clipboard_image_read_fuzz_target.cpp
  LIBS tolvan_clipboard_core FOLDERS framework/image native/clipboard-core
  SEEDS corpus/clipboard_image_read)
